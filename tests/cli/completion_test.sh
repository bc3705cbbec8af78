#!/usr/bin/env bash
# Sources the bash completion of tessarel-cli and checks what it offers for a few lines.
# Usage: completion_test.sh COMPLETION_FILE
set -u
source "$1" || exit 1
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch soup.tsl glider.txt
failed=0
# expect WANT WORD...: the completions for the line WORD... (the last word is the one completed).
expect()
{
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _tessarel_cli
    local got="${COMPREPLY[*]}"
    if [[ $got != "$want" ]]; then
        echo "FAIL: [$*] offers '$got', expected '$want'"
        failed=1
    fi
}
expect "glider.txt soup.tsl new -" tessarel-cli ""
expect "new" tessarel-cli ne
expect "turn-left turn-right" tessarel-cli new tu
expect "reverse-lr reverse-ud random= rule= resize=" tessarel-cli new evolve = 10 r
expect "TORUS" tessarel-cli new topology = TO
expect "PLAIN PILLERLR PILLERUD TORUS MOBIUSLR MOBIUSUD KLEINLR KLEINUD" tessarel-cli new topology =
expect "topology=KLEINLR topology=KLEINUD" tessarel-cli new topology=kl
expect "tsl rle cells mc" tessarel-cli soup.tsl --format ""
expect "soup.tsl" tessarel-cli new evolve=3 -o so
expect "glider.txt" tessarel-cli --import 10,10 g
expect "--cut-margin" tessarel-cli new --export --cu
expect "" tessarel-cli new --life ""
[[ $(complete -p tessarel-cli) == *_tessarel_cli* ]] || { echo "FAIL: not registered for tessarel-cli"; failed=1; }
exit $failed
