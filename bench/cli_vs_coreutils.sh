#!/usr/bin/env bash
# Times copier-cli against the system's tools on the same trees in one run and prints the ratios, of the
# wall time and of the processor time (user + system), with the target each ratio should meet:
#   move 4 x 256 MiB within one disk            vs the same move of 4 empty files (the data is not the subject)
#   move 20,000 x 4 KiB in 200 folders, disk    vs the move floor (bench/move_floor.c)
#   copy 4 x 256 MiB on tmpfs, and on disk      vs cp -a
#   copy 20,000 x 4 KiB on tmpfs, and on disk   vs cp -a
#   move 20,000 x 4 KiB from tmpfs to disk      vs cp -a, sync, rm -r
#   delete 20,000 x 4 KiB on tmpfs              vs the delete floor (bench/delete_floor.c), and vs rm -r
# The floors are the least a move or a delete under a size range can do with plain system calls: one
# listing per folder and one statx per entry, by descriptors, then one rename or unlink per file; `rm -r`
# never looks at a file, which a delete that must know sizes cannot match.
# The two sides of each row run in alternation, the one that starts switching from pair to pair, and
# the medians are compared. Every run is checked: a target that lacks a file or a byte, or a moved source
# left behind, stops the benchmark.
#
#   bench/cli_vs_coreutils.sh [--quick] [--pairs N]
#     --quick    3 pairs, files of 16 MiB and 2,000 small files: checks the script, measures little
#     --pairs N  N alternating pairs per row (default 5)
#
# It must run as root, to mount a tmpfs of 3 GiB. The disk data goes to a new folder below BENCH_DIR
# (default build/); it needs about 3 GiB there. Both are removed at the end, also after Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=5 large_mib=256 folders=200
while (($#)); do
  case $1 in
    --quick) pairs=3 large_mib=16 folders=20 ;;
    --pairs) pairs=${2:?--pairs needs a number}; shift ;;
    *) echo "usage: $0 [--quick] [--pairs N]" >&2; exit 64 ;;
  esac
  shift
done
[[ $pairs =~ ^[1-9][0-9]*$ ]] || { echo "--pairs needs a whole number above 0" >&2; exit 64; }
((EUID == 0)) || { echo "$0 must run as root: it mounts a tmpfs" >&2; exit 1; }
files_per_folder=100 small_size=4096 large_count=4
small_total=$((folders * files_per_folder))

launcher=()
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCOPIER_BUILD_TESTS=OFF -DCOPIER_BUILD_UI=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build/release -j "$(nproc)" --target copier-cli >/dev/null
cli=$(realpath build/release/copier-cli)
floors=$(realpath build/release)
for floor in move_floor delete_floor; do
  cc -std=c11 -O2 -Wall -Wextra -Werror -o "$floors/$floor" "bench/$floor.c"
done

base=$(realpath -m "${BENCH_DIR:-build}")
# The paths go into the shell texts that compare evaluates, inside single quotes.
[[ $base != *"'"* ]] || { echo "BENCH_DIR must not hold a single quote" >&2; exit 64; }
mkdir -p "$base"
disk='' ram=''
cleanup() {
  cd /
  if [[ -n $ram ]]; then
    mountpoint -q "$ram" && { umount "$ram" || umount -l "$ram"; }
    rmdir "$ram"
  fi
  [[ -n $disk ]] && rm -rf "$disk"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
disk=$(mktemp -d "$base/copier-bench.XXXXXX")
ram=$(mktemp -d /tmp/copier-bench-tmpfs.XXXXXX)
mount -t tmpfs -o size=3G copier-bench "$ram"
mkdir "$disk/program"

copier() { "$cli" --program-folder "$disk/program" --quiet --no-save-results "$@"; }
# The median of the numbers in a line of words.
median() { tr ' ' '\n' | sort -g | awk 'NF {v[++n] = $1} END {print v[int((n + 1) / 2)]}'; }

# Prints "wall processor" in seconds for a command, its output discarded.
timed() {
  local TIMEFORMAT='%R %U %S' times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1) || { echo "failed: $*" >&2; return 1; }
  awk '{printf "%.3f %.3f\n", $1, $2 + $3}' <<<"$times"
}

make_large() {
  mkdir -p "$1"
  for i in $(seq 1 "$large_count"); do head -c $((large_mib << 20)) /dev/urandom >"$1/file$i.bin"; done
}
make_empty() {
  mkdir -p "$1"
  for i in $(seq 1 "$large_count"); do : >"$1/file$i.bin"; done
}
make_small() {
  local folder
  for folder in $(seq 1 "$folders"); do
    mkdir -p "$1/folder$folder"
    head -c $((files_per_folder * small_size)) /dev/urandom |
      split -b "$small_size" -a 3 -d - "$1/folder$folder/f"
  done
}

# "files bytes" of the regular files below a folder.
contents() { find "$1" -type f -printf '%s\n' | awk '{n++; s += $1} END {printf "%d %d\n", n, s}'; }

# After each timed run: the target holds every file with every byte, and a moved source is gone.
expect_copy() { [[ $(contents "$2") == "$1" ]] || { echo "incomplete copy in $2" >&2; exit 1; }; }
expect_move() { expect_copy "$1" "$3"; [[ ! -e $2 ]] || { echo "$2 left behind by a move" >&2; exit 1; }; }
expect_gone() { [[ ! -e $1 ]] || { echo "$1 not deleted" >&2; exit 1; }; }

# compare NAME TARGET PREPARE CHECK OURS THEIRS: PREPARE runs untimed before each run, CHECK after it; the
# four are shell texts evaluated in turn.
compare() {
  local name=$1 target=$2 prepare=$3 check=$4 run side result
  local -A command=([ours]=$5 [theirs]=$6) wall=() cpu=()
  for run in $(seq 1 "$pairs"); do
    # The side that goes first alternates too, so that neither always meets the caches the other left.
    local order=(ours theirs)
    ((run % 2)) || order=(theirs ours)
    for side in "${order[@]}"; do
      eval "$prepare"
      sync
      result=$(eval timed "${command[$side]}")
      eval "$check"
      wall[$side]+=" ${result% *}" cpu[$side]+=" ${result#* }"
    done
  done
  report "$name" "$target" "${wall[ours]}" "${wall[theirs]}" "${cpu[ours]}" "${cpu[theirs]}"
}

report() {
  local a b c d
  a=$(median <<<"$3") b=$(median <<<"$4") c=$(median <<<"$5") d=$(median <<<"$6")
  awk -v n="$1" -v t="$2" -v a="$a" -v b="$b" -v c="$c" -v d="$d" 'function ratio(x, y) {
      return y > 0 ? sprintf("%6.2f", x / y) : "   inf" }
    BEGIN { printf "%-48s %8.3f %8.3f %s  %8.3f %8.3f %s  %6s\n",
                   n, a, b, ratio(a, b), c, d, ratio(c, d), t }'
}

# The references that are more than one command.
move_by_copy() { cp -a "$1" "$2" && sync -f "$2" && rm -r "$1"; }

large="$large_count x $large_mib MiB" small="$small_total x 4 KiB"
echo "Building the trees in $disk and $ram ..."
make_large "$ram/large-original"
make_small "$ram/small-original"
make_empty "$disk/empty"
cp -a "$ram/large-original" "$disk/large"
cp -a "$ram/small-original" "$disk/small"
large_contents=$(contents "$ram/large-original") small_contents=$(contents "$ram/small-original")

printf '%-48s %8s %8s %6s  %8s %8s %6s  %6s\n' "$pairs pairs, medians in seconds" "wall:" "ref" "ratio" \
  "cpu:" "ref" "ratio" "target"
# copier-cli puts a source folder below the destination under its own name, so each reference does the
# same into a target folder that exists already. A move within one file system leaves the tree there;
# renaming it back readies the next run.
# Of the large and the empty tree, the one the run moved arrived whole and the other stayed.
expect_one_moved() {
  if [[ -e $disk/moved/large ]]; then
    expect_move "$large_contents" "$disk/large" "$disk/moved/large"
    [[ -e $disk/empty ]] || { echo "$disk/empty moved too" >&2; exit 1; }
  else
    expect_move "$large_count 0" "$disk/empty" "$disk/moved/empty"
    [[ -e $disk/large ]] || { echo "$disk/large moved too" >&2; exit 1; }
  fi
}
back() { [[ -e $2 ]] && mv "$2" "$1"; true; }
compare "move $large, disk, vs 4 empty files" "<= 1.1" \
  "mkdir -p '$disk/moved'; back '$disk/large' '$disk/moved/large'; back '$disk/empty' '$disk/moved/empty'" \
  "expect_one_moved" \
  "copier --move --source '$disk/large' --dest '$disk/moved'" \
  "copier --move --source '$disk/empty' --dest '$disk/moved'"
back "$disk/large" "$disk/moved/large"
back "$disk/empty" "$disk/moved/empty"
expect_copy "$large_contents" "$disk/large"
compare "move $small, disk, vs move floor" "<= 1.0" \
  "mkdir -p '$disk/moved'; back '$disk/small' '$disk/moved/small'" \
  "expect_move '$small_contents' '$disk/small' '$disk/moved/small'" \
  "copier --move --source '$disk/small' --dest '$disk/moved'" \
  "'$floors/move_floor' '$disk/small' '$disk/moved/small'"
back "$disk/small" "$disk/moved/small"
compare "copy $large, tmpfs, vs cp -a" "<= 1.0" "rm -rf '$ram/out'; mkdir '$ram/out'" \
  "expect_copy '$large_contents' '$ram/out'" \
  "copier --source '$ram/large-original' --dest '$ram/out'" "cp -a '$ram/large-original' '$ram/out/'"
compare "copy $large, disk, vs cp -a" "<= 1.0" "rm -rf '$disk/out'; mkdir '$disk/out'" \
  "expect_copy '$large_contents' '$disk/out'" \
  "copier --source '$disk/large' --dest '$disk/out'" "cp -a '$disk/large' '$disk/out/'"
rm -rf "$disk/out"
compare "copy $small, tmpfs, vs cp -a" "<= 0.65" "rm -rf '$ram/out'; mkdir '$ram/out'" \
  "expect_copy '$small_contents' '$ram/out'" \
  "copier --source '$ram/small-original' --dest '$ram/out'" "cp -a '$ram/small-original' '$ram/out/'"
compare "copy $small, disk, vs cp -a" "<= 0.75" "rm -rf '$disk/out'; mkdir '$disk/out'" \
  "expect_copy '$small_contents' '$disk/out'" \
  "copier --source '$disk/small' --dest '$disk/out'" "cp -a '$disk/small' '$disk/out/'"
rm -rf "$disk/out"
compare "move $small, tmpfs to disk, vs cp+sync+rm" "<= 0.6" \
  "rm -rf '$disk/out' '$ram/small'; mkdir '$disk/out'; cp -a '$ram/small-original' '$ram/small'" \
  "expect_move '$small_contents' '$ram/small' '$disk/out'" \
  "copier --move --source '$ram/small' --dest '$disk/out'" "move_by_copy '$ram/small' '$disk/out/'"
compare "delete $small, tmpfs, vs delete floor" "<= 0.8" \
  "rm -rf '$ram/small'; cp -a '$ram/small-original' '$ram/small'" "expect_gone '$ram/small'" \
  "copier --delete --source '$ram/small'" "'$floors/delete_floor' '$ram/small'"
compare "delete $small, tmpfs, vs rm -r" "<= 1.0" \
  "rm -rf '$ram/small'; cp -a '$ram/small-original' '$ram/small'" "expect_gone '$ram/small'" \
  "copier --delete --source '$ram/small'" "rm -r '$ram/small'"
