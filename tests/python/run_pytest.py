"""Runs one test file of tests/python for ctest: skips (exit 77) when pytest or NumPy is
missing, and turns pytest's "no tests collected" (5) into a failure, since a file that
collects nothing has lost its tests."""
import sys

try:
    import numpy  # noqa: F401
    import pytest
except ImportError as e:
    print(f"skipped: {e.name} is not installed for {sys.executable} "
          "(apt-get install python3-pytest python3-numpy)")
    sys.exit(77)

# --capture=sys: a sanitizer report, written to descriptor 2, reaches the log even when it ends
# the process.
code = pytest.main(["-q", "-p", "no:cacheprovider", "--capture=sys", *sys.argv[1:]])
if code == pytest.ExitCode.NO_TESTS_COLLECTED:
    print("no tests were collected")
    code = 1
sys.exit(int(code))
