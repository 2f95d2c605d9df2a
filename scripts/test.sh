#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: a normal build and one under
# AddressSanitizer and UndefinedBehaviorSanitizer. Pass "normal" or "sanitize" to run one build only.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev util-linux)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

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
fi
