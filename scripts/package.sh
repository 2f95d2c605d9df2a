#!/usr/bin/env bash
# Builds the Debian package of copier and copier-cli into build/package/copier_<version>_amd64.deb.
#   bash scripts/package.sh [build folder]
# Without a folder it configures and builds a Release build in build/release; a folder the caller has
# built already (the test script's) is packaged as it stands, only what the package holds brought up to
# date, so that nothing is compiled twice.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
bash scripts/install_missing.sh "${build_packages[@]}" "${window_packages[@]}" "${package_packages[@]}"

build=${1:-build/release}
if (($# == 0)); then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCOPIER_BUILD_TESTS=OFF -DCOPIER_BUILD_UI=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target copier copier-cli copier_docs
rm -f build/package/*.deb
cpack --config "$build/CPackConfig.cmake" -B build/package
