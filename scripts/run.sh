#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it; arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The program starts where the command was typed: file arguments are relative to it, and the
# file dialogs open there. Only the build happens in the repository.
here=$PWD
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

echo "== setup"
bash scripts/setup.sh

echo "== build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"

if [ -x build/ui/tessarel ]; then
    echo "== starting build/ui/tessarel"
    cd "$here"
    exec "$root/build/ui/tessarel" "$@"
elif [ -x build/cli/tessarel-cli ]; then
    echo "== no window yet; running build/cli/tessarel-cli"
    cd "$here"
    exec "$root/build/cli/tessarel-cli" "${@:---help}"
else
    echo "== built the engine; nothing to start yet"
fi
