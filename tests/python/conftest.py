# The module comes from the build tree (PYTHONPATH=build/python, set by ctest); tessarel-cli's
# path from TESSAREL_CLI.
import os
import shutil

import pytest


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("TESSAREL_CLI") or shutil.which("tessarel-cli")
    if not path:
        pytest.skip("tessarel-cli not found: set TESSAREL_CLI")
    return path
