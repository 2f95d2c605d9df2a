#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each in turn for the given number of seconds, starting from
# its seeds in fuzz/corpus/<target>; fails when any target finds an input that breaks it.
#   bash scripts/fuzz.sh [seconds] [target...]     (default: 60 seconds, every target)
# New inputs worth keeping go to build/fuzz/corpus/<target>, inputs that broke a target to
# build/fuzz/findings/<target>/; copy a finding into fuzz/corpus/<target> to keep it as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh
bash scripts/install_missing.sh "${fuzz_packages[@]}"

seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
if ((${#targets[@]} == 0)); then
  for seeds in fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
  done
fi

build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPIER_BUILD_FUZZ=ON \
  -DCOPIER_BUILD_TESTS=OFF -DCOPIER_BUILD_UI=OFF -DCOPIER_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# The file readers write a file at every run: in memory, where there is memory to write to.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi

failed=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1
    -artifact_prefix="$findings/")
  if [[ -f fuzz/dict/$target.dict ]]; then
    options+=(-dict="fuzz/dict/$target.dict")
  fi
  echo "== $target: $seconds s"
  # The first folder takes the new inputs; the seeds in the repository are only read.
  if ! "$build/fuzz/${target}_fuzzer" "${options[@]}" "$corpus" "fuzz/corpus/$target" 2>"$findings/log"; then
    failed+=("$target")
    tail -n 60 "$findings/log"
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$findings/log" | sed 's/^/   /' || true
done

if ((${#failed[@]})); then
  echo "inputs that break ${failed[*]} are kept in $build/findings/"
fi
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
