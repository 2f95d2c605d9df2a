#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: a normal build, which is then
# packaged and the package checked (scripts/package_test.sh), and one under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also fuzzes every reader of outside text for a
# minute each (scripts/fuzz.sh). Then it builds for Windows with mingw-w64 and runs the tests that build
# there under wine. Pass "normal", "sanitize" or "windows" to run one step only.
set -euo pipefail
cd "$(dirname "$0")/.."

# The windows' tests run on Qt's offscreen platform.
source scripts/lib/packages.sh
bash scripts/install_missing.sh "${build_packages[@]}" "${window_packages[@]}" "${test_packages[@]}" \
  "${package_packages[@]}" "${windows_packages[@]}"

jobs=$(nproc)
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPIER_WARNINGS_AS_ERRORS=ON "$@"
  cmake --build "$dir" -j "$jobs"
}
run_build() {
  build "$@"
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

# The Windows build's tests, run by ctest under the wine64 that the toolchain file found, in a wine
# prefix of the build's own that is made anew with the build folder.
run_under_wine() {
  local dir=$1
  local wine64
  wine64=$(sed -n 's/^COPIER_WINE64:FILEPATH=//p' "$dir/CMakeCache.txt")
  [[ -x $wine64 ]] || { echo "cmake/mingw-w64.cmake found no wine64 to run the tests with" >&2; exit 1; }
  local wineserver=${wine64%/*}/wineserver
  export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=${WINEDEBUG-fixme-all}
  mkdir -p "$WINEPREFIX"
  # wine's services, once started, outlive the program that started them and hold its output open: were
  # the first test to start them, ctest would wait on its pipe for as long as they run. A wineserver that
  # stays up and a wineboot beforehand start them here, away from ctest, and the step ends them all.
  trap "'$wineserver' -k 2>/dev/null || true" EXIT
  "$wineserver" -p 60 >"$dir/wine.log" 2>&1 </dev/null
  "$wine64" wineboot >>"$dir/wine.log" 2>&1 </dev/null
  timeout --kill-after=10 900 ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 120
}

which=${1:-all}
if [[ $which == all || $which == normal ]]; then
  run_build build/normal -DCOPIER_SANITIZE=OFF -DCOPIER_BUILD_BENCH=ON
  # The Debian package, made of the programs just built and tested.
  bash scripts/package_test.sh build/normal
fi
if [[ $which == all || $which == sanitize ]]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_build build/sanitize -DCOPIER_SANITIZE=ON
  # The readers of outside text, fuzzed under the same sanitizers for a minute each.
  bash scripts/fuzz.sh 60
fi
if [[ $which == all || $which == windows ]]; then
  # Without debug information, which nothing reads from this build: a quarter less to compile.
  build build/windows --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
  run_under_wine build/windows
fi
