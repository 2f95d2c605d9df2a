#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: a normal build, which is then
# packaged and the package checked (scripts/package_test.sh), and one under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also fuzzes every reader of outside text for a
# minute each (scripts/fuzz.sh). Pass "normal" or "sanitize" to run one build only.
set -euo pipefail
cd "$(dirname "$0")/.."

# The windows' tests run on Qt's offscreen platform.
source scripts/lib/packages.sh
bash scripts/install_missing.sh "${build_packages[@]}" "${window_packages[@]}" "${test_packages[@]}" \
  "${package_packages[@]}"

jobs=$(nproc)
run_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPIER_WARNINGS_AS_ERRORS=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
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
