#!/usr/bin/env bash
# The manual pages render without a warning, and tessarel-cli(1) names every option and
# operation that tessarel-cli --help lists.
# Usage: man_pages_test.sh TESSAREL_CLI MAN_DIR
set -u
cli=$1 dir=$2
command -v groff >/dev/null || { echo "skipped: groff is not installed (apt-get install groff-base)"; exit 77; }
failed=0
for page in "$dir"/tessarel.1 "$dir"/tessarel-cli.1; do
    warnings=$(groff -ww -man -z "$page" 2>&1)
    [[ -z $warnings ]] || { echo "FAIL: groff warns about $page:"; echo "$warnings"; failed=1; }
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
        [[ -z $warnings ]] || { echo "FAIL: man -l warns about $page:"; echo "$warnings"; failed=1; }
    fi
done
# The page's source with roff's escaped hyphens as plain ones.
source_text=$(sed 's/\\-/-/g' "$dir/tessarel-cli.1")
words=$("$cli" --help | grep -oE -- '(^|[ ,])(--?[a-z][a-z-]*|[a-z]+-(left|right|lr|ud)|[a-z]+=|clear)' \
    | tr -d ' ,' | sort -u)
[[ $(wc -l <<<"$words") -ge 20 ]] || { echo "FAIL: too few words found in --help: $words"; failed=1; }
for w in $words; do
    grep -qF -- "$w" <<<"$source_text" || { echo "FAIL: tessarel-cli(1) does not mention $w"; failed=1; }
done
for section in "EXIT STATUS" "EXAMPLES" "FILE FORMATS"; do
    grep -q "^\.SH $section" "$dir/tessarel-cli.1" || { echo "FAIL: no $section section"; failed=1; }
done
exit $failed
