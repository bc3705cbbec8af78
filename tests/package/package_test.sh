#!/usr/bin/env bash
# Builds the Debian package from the build folder as it stands (cpack, no rebuild), then checks
# its files, its dependencies, the desktop entry and the AppStream data, that it ships none of
# the caches Debian's triggers build, and that the packaged tool and module run.
# Usage: package_test.sh BUILD_DIR WORK_DIR PYTHON
set -u
build=$1 work=$2 python=$3
command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is not installed (apt-get install dpkg-dev)"; exit 77; }
command -v dpkg-shlibdeps >/dev/null || { echo "skipped: dpkg-shlibdeps is not installed (apt-get install dpkg-dev)"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/tessarel_*_amd64.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { ls "$work"; echo "FAIL: no single tessarel_VERSION_amd64.deb"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/tessarel /usr/bin/tessarel-cli /usr/share/applications/tessarel.desktop \
    /usr/share/mime/packages/tessarel.xml /usr/share/icons/hicolor/48x48/apps/tessarel.png \
    /usr/share/icons/hicolor/16x16/mimetypes/application-x-tessarel.png \
    /usr/share/man/man1/tessarel.1.gz /usr/share/man/man1/tessarel-cli.1.gz \
    /usr/share/bash-completion/completions/tessarel-cli /usr/share/metainfo/org.tessarel.Tessarel.metainfo.xml \
    /usr/share/doc/tessarel/copyright /usr/share/doc/tessarel/changelog.gz; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
grep -qE '^/usr/lib/python3/dist-packages/tessarel\.cpython-[0-9]+-x86_64-linux-gnu\.so$' <<<"$contents" \
    || fail "the package lacks the Python module in /usr/lib/python3/dist-packages"
grep -E '(mime\.cache|mimeinfo\.cache|icon-theme\.cache|/mime/(globs2?|magic|aliases|subclasses|types|icons|treemagic|XMLnamespaces|generic-icons)$|/mime/application/)' <<<"$contents" \
    && fail "the package ships generated caches"
grep -vE '^/usr(/|$)' <<<"$contents" | grep . && fail "files outside /usr"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in 'libc6 (>= ' 'libstdc++6' 'libqt6widgets6' 'libqt6core6' 'python3 (>= 3.' 'python3 (<< 3.' 'python3-numpy'; do
    grep -qF "$d" <<<"$depends" || fail "Depends lacks $d"
done
[[ $(dpkg-deb -f "$deb" Package) == tessarel && $(dpkg-deb -f "$deb" Architecture) == amd64 ]] \
    || fail "package name or architecture"

root="$work/root"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/tessarel.desktop"
grep -qxF 'Exec="/usr/bin/tessarel" %f' "$entry" || fail "the desktop entry does not start /usr/bin/tessarel: $(grep Exec "$entry")"
main=$(grep '^Categories=' "$entry" | cut -d= -f2 | tr ';' '\n' \
    | grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility')
[[ $main -eq 1 ]] || fail "the desktop entry has $main main categories"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$entry" 2>&1)
    [[ -z $out ]] || fail "desktop-file-validate: $out"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" 2>&1 \
        || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/lintian.log"
    [[ ${PIPESTATUS[0]} -eq 0 ]] || { cat "$work/lintian.log"; fail "lintian reports errors"; }
fi

# The packaged programs and module themselves.
"$root/usr/bin/tessarel-cli" new random=30 topology=TORUS evolve=20 --info | grep -q '^generation: 20$' \
    || fail "the packaged tessarel-cli does not run"
PYTHONPATH="$root/usr/lib/python3/dist-packages" "$python" -c '
import tessarel
g = tessarel.Grid(256, 256)
g.fill_random(50, seed=1)
assert g.evolve(100) == 100 and g.population > 0
assert tessarel.__file__.endswith(".so") and "/usr/lib/python3/dist-packages/" in tessarel.__file__
' || fail "the packaged module does not import or run"
exit $failed
