#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need; qt6-base-dev brings
# Qt Widgets (libqt6widgets6), fonts-dejavu-extra the condensed face of the split-bill window's
# narrow button column, and xvfb, xdotool and imagemagick drive and capture a real window;
# clang, libclang-rt-14-dev (the sanitizer and libFuzzer runtimes) and llvm (llvm-symbolizer,
# for file and line in sanitizer reports) serve make sanitize and make fuzz.
# Only missing packages are installed; apt-get update runs first when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql
    libsqlite3-dev unixodbc tdsodbc
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-dejavu-extra
    xvfb xdotool imagemagick
    clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
