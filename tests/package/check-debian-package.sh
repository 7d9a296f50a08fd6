#!/usr/bin/env bash
# Builds the Debian package from the build tree as `make package` does, checks what it holds and
# what it declares, then extracts it into a throw-away root and runs the programs from there:
# they must find the package's own library and write and read a demo database.
#   check-debian-package.sh BUILD_DIR WORK_DIR VERSION
set -euo pipefail
build=$1 work=$2 version=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/out/dividirconta_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb; made: $(ls "$work/out")"

# What it holds: everything under /usr, and these in particular.
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for file in usr/bin/dividirconta usr/bin/dividirconta-demo-host usr/lib/Pkg_Vok00110.so \
    usr/include/DividirConta/package/Pkg_Vok00110.h \
    usr/include/DividirConta/DividirContaVersion.h \
    usr/lib/cmake/DividirConta/DividirContaConfig.cmake \
    usr/lib/cmake/DividirConta/DividirContaConfigVersion.cmake \
    usr/share/dividirconta/db/demo.sql usr/share/dividirconta/db/sqlite/schema.sql; do
    grep -qx "\./$file" "$work/contents" || fail "the package lacks /$file"
done
outside=$(grep -v '^\./$\|^\./usr/' "$work/contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# What it declares: its name and version, the libraries it links (from dpkg-shlibdeps) and what
# it loads at run time; every package named must exist (this machine has them all installed).
[ "$(dpkg-deb -f "$deb" Package)" = dividirconta ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
names() { sed 's/([^)]*)//g; s/,/ /g' <<<"$1" | tr -s ' ' '\n' | grep .; }
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libsqlite3-0 \
    libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc qt6-qpa-plugins fonts-dejavu-core; do
    names "$depends" | grep -qxF "$needed" || fail "Depends lacks $needed: $depends"
done
for name in $(names "$depends, $(dpkg-deb -f "$deb" Recommends)"); do
    dpkg-query -W "$name" >/dev/null 2>&1 || fail "declared package $name does not exist here"
done

# One version everywhere: the package, the installed header, the CMake configuration, and the
# program's --version.
root=$work/root
dpkg-deb -x "$deb" "$root"
grep -q "DIVIDIRCONTA_VERSION \"$version\"" "$root/usr/include/DividirConta/DividirContaVersion.h" ||
    fail "the installed header carries another version"
grep -q "set(PACKAGE_VERSION \"$version\")" \
    "$root/usr/lib/cmake/DividirConta/DividirContaConfigVersion.cmake" ||
    fail "the CMake configuration carries another version"
program=$root/usr/bin/dividirconta
run() { env -u DIVIDIRCONTA_PACKAGE -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
answer=$(run "$program" --version) || fail "--version"
[ "$answer" = "dividirconta $version" ] || fail "--version answers \"$answer\", not $version"

# The extracted programs: a demo database written and read, and the extracted library found
# beside them (with no display, show gets past loading it and stops at the display).
run "$program" demo-db "$work/demo.db" >/dev/null || fail "demo-db"
[ -f "$root/usr/bin/PARAMETROSPIM.CDS" ] || fail "demo-db wrote no parameters file"
items=$(run "$program" items --db "$work/demo.db" 0001 0000000001 0000000101) || fail "items"
grep -q '"NRPRODCOMVEN"' <<<"$items" || fail "items answered: $items"
set +e
shown=$(run "$program" show --db "$work/demo.db" 0001 0000000001 0000000101 --mode 2 2>&1)
code=$?
set -e
[ $code -eq 1 ] && grep -q tela <<<"$shown" || fail "show answered ($code): $shown"
echo "ok: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
