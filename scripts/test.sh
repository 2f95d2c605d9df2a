#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: a normal build and one under
# AddressSanitizer and UndefinedBehaviorSanitizer, which also fuzzes every reader of outside text for a
# minute each (scripts/fuzz.sh). Pass "normal" or "sanitize" to run one build only.
set -euo pipefail
cd "$(dirname "$0")/.."

# The windows need Qt 6 and a font with Cyrillic letters; their tests run on Qt's offscreen platform.
bash scripts/install_missing.sh g++ cmake make libxxhash-dev libgtest-dev libgmock-dev libbenchmark-dev util-linux \
  qt6-base-dev qt6-multimedia-dev qt6-translations-l10n fonts-liberation2 fonts-dejavu-core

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
fi
if [[ $which == all || $which == sanitize ]]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_build build/sanitize -DCOPIER_SANITIZE=ON
  # The readers of outside text, fuzzed under the same sanitizers for a minute each.
  bash scripts/fuzz.sh 60
fi
