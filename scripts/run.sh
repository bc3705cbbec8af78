#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it; arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# File arguments are the user's, relative to where the command was typed: keep them so
# across the change into the repository.
args=()
for a in "$@"; do
    if [[ "$a" != -* && "$a" != /* ]]; then a="$PWD/$a"; fi
    args+=("$a")
done
set -- "${args[@]+"${args[@]}"}"
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

echo "== setup"
bash scripts/setup.sh

echo "== build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"

if [ -x build/ui/tessarel ]; then
    echo "== starting build/ui/tessarel"
    exec build/ui/tessarel "$@"
elif [ -x build/cli/tessarel-cli ]; then
    echo "== no window yet; running build/cli/tessarel-cli"
    exec build/cli/tessarel-cli "${@:---help}"
else
    echo "== built the engine; nothing to start yet"
fi
