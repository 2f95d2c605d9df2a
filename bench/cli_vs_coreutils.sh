#!/usr/bin/env bash
# Times copier-cli against cp -r and rm -r on the same trees in the same run and prints the ratios:
#   (a) 8 files of 256 MiB copied           against cp -r
#   (b) 20,000 files of 4 KiB in 200 folders  against cp -r
#   (c) deleting tree (b)                   against rm -r
#   (d) moving tree (b) within one file system against cp -r followed by rm -r
# Each pair runs several times, alternating, and the medians are compared. The data lives in a folder
# of the file system the benchmark is run on (BENCH_DIR, default build/bench-data); it needs about 5 GiB.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-5}
data=$(realpath -m "${BENCH_DIR:-build/bench-data}")
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCOPIER_BUILD_TESTS=OFF -DCOPIER_BUILD_UI=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target copier-cli >/dev/null
cli=$(realpath build/release/copier-cli)
rm -rf "$data" && mkdir -p "$data/program"

seconds() {  # the wall time of a command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
copier() { "$cli" --program-folder "$data/program" --quiet --no-save-results "$@"; }

make_large() {
  mkdir -p "$data/large"
  for i in $(seq 1 8); do head -c $((256 << 20)) /dev/urandom >"$data/large/file$i.bin"; done
}
make_small() {
  local root=$1 folder
  for folder in $(seq 1 200); do
    mkdir -p "$root/folder$folder"
    for file in $(seq 1 100); do head -c 4096 /dev/urandom >"$root/folder$folder/f$file.bin"; done
  done
}

# Runs "copier" and "reference" commands alternately; `prepare` runs untimed before each of them.
compare() {
  local name=$1 prepare=$2 ours=$3 theirs=$4 mine=() ref=()
  for _ in $(seq 1 "$runs"); do
    eval "$prepare"; sync; mine+=("$(eval seconds "$ours")")
    eval "$prepare"; sync; ref+=("$(eval seconds "$theirs")")
  done
  local a b
  a=$(printf '%s\n' "${mine[@]}" | median)
  b=$(printf '%s\n' "${ref[@]}" | median)
  printf '%-46s copier-cli %7.3f s   reference %7.3f s   ratio %.2f\n' "$name" "$a" "$b" "$(echo "$a / $b" | bc -l)"
}

move_reference() { cp -r "$data/small" "$data/moved" && rm -r "$data/small"; }

echo "Building the trees in $data ..."
make_large
make_small "$data/small-original"

compare "(a) 8 x 256 MiB copy vs cp -r" "rm -rf '$data/out'" \
  "copier --source '$data/large' --dest '$data/out'" "cp -r '$data/large' '$data/out'"
compare "(b) 20,000 x 4 KiB copy vs cp -r" "rm -rf '$data/out'" \
  "copier --source '$data/small-original' --dest '$data/out'" "cp -r '$data/small-original' '$data/out'"
compare "(c) delete tree (b) vs rm -r" "rm -rf '$data/small'; cp -r '$data/small-original' '$data/small'" \
  "copier --delete --source '$data/small'" "rm -r '$data/small'"
compare "(d) move tree (b) vs cp -r and rm -r" \
  "rm -rf '$data/small' '$data/moved'; cp -r '$data/small-original' '$data/small'" \
  "copier --move --source '$data/small' --dest '$data/moved'" "move_reference"
rm -rf "$data"
