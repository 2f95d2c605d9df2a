#!/usr/bin/env bash
# Runs copier as a user does, on a real X server (Xvfb with a window manager): types the two folders, a
# small chunk size and a short slice, presses "Выполнить" in the main window and "Выполнить" in the review
# window, reads the window's log through the clipboard until the operation's closing line, which must be
# "Операция завершена успешно!", compares the copied tree with the source, and closes the program with
# "Отмена". On the way it opens the author window with its key sequence and closes it with Shift+Esc.
# Pictures of the main window before, during and after the copy, of the review window and of the author
# window go into a folder, to be looked at.
#   bash scripts/gui_e2e.sh [folder]      (default: build/gui-e2e)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh
source scripts/lib/screenshots_build.sh
bash scripts/install_missing.sh "${build_packages[@]}" "${window_packages[@]}" "${test_packages[@]}" \
  "${x_packages[@]}"

out=${1:-build/gui-e2e}
mkdir -p "$out"
build_for_screenshots copier
copier=$PWD/$screenshots_build/copier

fail() {
  echo "gui_e2e: $*" >&2
  exit 1
}

# Polls a command for up to a number of seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

work=$(mktemp -d)
program=$work/программа
source_tree=$work/Фото
mkdir -p "$program" "$source_tree/2010" "$source_tree/Отпуск/пустая папка" "$source_tree/видео"
echo "Письмо маме" >"$source_tree/письмо.txt"
head -c 300000 /dev/urandom >"$source_tree/2010/снимок.jpg"
head -c 20000 /dev/urandom >"$source_tree/Отпуск/море.jpg"
# Big enough, with the small chunk and the short slice typed below, to be caught in the middle of its copy.
head -c 200000000 /dev/urandom >"$source_tree/видео/отпуск.mp4"

source scripts/lib/x_session.sh
start_x_session
# With the Russian letters on the keyboard xdotool types them as keys; it would otherwise remap a spare key
# for each, and the program reads some of them after the mapping is gone.
setxkbmap -layout us,ru
copier_pid=
cleanup() {
  [[ -n $copier_pid ]] && kill "$copier_pid" 2>/dev/null
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

QT_QPA_PLATFORM=xcb "$copier" --program-folder "$program" &
copier_pid=$!
main=$(xdotool search --sync --onlyvisible --pid "$copier_pid" --name 'Копирование файлов' | head -n 1)
xdotool windowactivate --sync "$main"

# Clicks a point of the main window's client area, given in the window's design pixels.
left=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
top=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
click() {
  xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1
  sleep 0.2
}
# The window alone, and the whole screen with the window manager's caption.
shoot() {
  xwd -id "$main" -silent | convert xwd:- "$out/main-$1.png"
  xwd -root -silent | convert xwd:- "$out/main-$1-screen.png"
}

click 260 42  # Edit1
xdotool type --delay 20 "$source_tree"
click 260 74  # Edit2
xdotool type --delay 20 "$work/Архив"
click 128 106  # Edit3, the chunk size
xdotool key ctrl+a
xdotool type --delay 20 1024
# Edit4, the slice: 1 ms of work in each 10 ms tick, so the copy lasts seconds on a fast disk as well.
click 288 106
xdotool key ctrl+a
xdotool type --delay 20 1
sleep 0.5
shoot before

click 421 108  # Button3, "Выполнить"
other_window() {
  review=$(xdotool search --onlyvisible --pid "$copier_pid" 2>/dev/null | grep -vx "$main" | head -n 1)
  [[ -n $review ]]
}
wait_for 30 other_window || fail "the review window did not open"
xdotool windowactivate --sync "$review"
sleep 0.5
xwd -id "$review" -frame -silent | convert xwd:- "$out/review.png"
xdotool key Return  # its default button, "Выполнить"

# The log as the window shows it, copied out of the log panel; and its last line.
read_log() {
  click 560 140  # Memo1
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  log=$(xclip -o -selection clipboard 2>/dev/null || true)
  last_line=$(printf '%s\n' "$log" | grep -v '^$' | tail -n 1)
}
results_file() { compgen -G "$program/*.txt" >/dev/null; }
sleep 0.8
shoot during
results_file && fail "the copy ended before the picture during the copy was taken"
deadline=$((SECONDS + 120))
read_log
until [[ $last_line == 'Операция завершена'* ]]; do
  ((SECONDS < deadline)) || fail "no closing line in the window's log after two minutes"
  sleep 0.5
  read_log
done
printf '%s\n' "$log" >"$out/log.txt"
[[ $last_line == 'Операция завершена успешно!' ]] || fail "the operation ended with: $last_line (see $out/log.txt)"
click 560 140  # the selection goes; the panel stays at the log's end
shoot after

diff -r "$source_tree" "$work/Архив/Фото" || fail "the copied tree differs from the source"
files=$(find "$source_tree" -type f | wc -l)
done_lines=$(iconv -f WINDOWS-1251 -t UTF-8 "$program"/*.txt | grep -c 'инфо="+"')
((done_lines == files)) || fail "$done_lines of $files files marked done in the results file"

# The author window: Shift+Q, then the fourteen keys briskly; a pause of 5 seconds in the middle starts over.
hold() {
  xdotool keydown "$@"
  sleep 0.1
  xdotool keyup "$@"
  sleep 0.05
}
windows() { xdotool search --onlyvisible --pid "$copier_pid" 2>/dev/null | wc -l; }
xdotool windowactivate --sync "$main"
hold shift q
for key in f o t o a v t; do hold "$key"; done
sleep 5.5
for key in o r 3 1 4 1 5; do hold "$key"; done
sleep 0.5
(($(windows) == 1)) || fail "the author window opened after a pause of 5 seconds"
hold shift q
for key in f o t o a v t o r 3 1 4 1 5; do hold "$key"; done
wait_for 5 bash -c "(( \$(xdotool search --onlyvisible --name 'Об авторе' | wc -l) == 1 ))" ||
  fail "the key sequence did not open the author window"
author=$(xdotool search --onlyvisible --name 'Об авторе' | head -n 1)
sleep 0.5
xwd -id "$author" -frame -silent | convert xwd:- "$out/author.png"
hold Escape
(($(windows) == 2)) || fail "Esc alone closed the author window"
hold shift Escape
wait_for 5 bash -c "(( \$(xdotool search --onlyvisible --name 'Об авторе' | wc -l) == 0 ))" ||
  fail "Shift+Esc did not close the author window"

click 421 260  # Button5, "Отмена": idle, so it closes the program
wait_for 5 bash -c "! kill -0 $copier_pid 2>/dev/null" || fail "Отмена did not close the program"
copier_pid=
echo "gui_e2e: copied $files files through the window; pictures in $out"
