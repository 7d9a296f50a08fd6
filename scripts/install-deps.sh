#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need (libpq-dev: the
# PostgreSQL engine asks libpq whether a connection broke); qt6-base-dev brings
# Qt Widgets (libqt6widgets6), fonts-dejavu-extra the condensed face of the split-bill window's
# narrow button column, and xvfb, xdotool and imagemagick drive and capture a real window;
# clang, libclang-rt-14-dev (the sanitizer and libFuzzer runtimes) and llvm (llvm-symbolizer,
# for file and line in sanitizer reports) serve make sanitize and make fuzz.
# Only missing packages are installed; apt-get update runs first when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql
    libsqlite3-dev libpq-dev unixodbc tdsodbc
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-dejavu-extra
    xvfb xdotool imagemagick
    clang libclang-rt-14-dev llvm
)

# The PostgreSQL server, for the tests that also run on it: they start a private throw-away
# server of their own (scripts/test-postgres.sh), never the system's; sqlfluff, whose T-SQL
# grammar checks every text the module can send to SQL Server (tests/tsql). Without one of them
# its tests are skipped with one line saying so, so a failed install does not stop the rest.
optional=(postgresql sqlfluff)

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
    installed "$p" || missing_optional+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
    # One at a time: a package that cannot be installed skips only its own tests.
    for p in "${missing_optional[@]}"; do
        echo "Installing: $p"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" ||
            echo "$p could not be installed; the tests that need it will be skipped."
    done
fi
