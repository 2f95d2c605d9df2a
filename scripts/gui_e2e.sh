#!/usr/bin/env bash
# Runs copier as a user does, on a real X server (Xvfb with a window manager): types the source folder
# where the focus is at start, then the destination, a small chunk size, a short slice and a pattern list
# left with Tab; presses "Выполнить" with the mouse and "Отмена" in the review window, which must leave no
# results file; presses Enter where the focus was left, which must start the next run and not close the
# program; Enter in the review window executes. One file deep in the source cannot be read in a byte range
# (the test fault library), and Esc in the read-error window acts as "Отмена": that file fails, the rest is
# copied. The program runs under LANG=C.UTF-8, as on a server or in a container. The script reads the window's log through the clipboard until the closing line, which must be
# "Операция завершена с ошибками!", compares the copied tree with the source, opens the job-file dialog
# (in Russian) and leaves it with Esc, opens the author window with its key sequence and closes it with
# Shift+Esc, and closes the program with "Отмена". Pictures of the main window before, during and after
# the copy, of the review, read-error, open and author windows go into a folder, to be looked at.
#   bash scripts/gui_e2e.sh [folder]      (default: build/gui-e2e)
# COPIER_BUILD_DIR names a configured build folder to use instead of build/screenshots-build
# (scripts/lib/screenshots_build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh
source scripts/lib/screenshots_build.sh
bash scripts/install_missing.sh "${build_packages[@]}" "${window_packages[@]}" "${test_packages[@]}" \
  "${x_packages[@]}"

fail() {
  echo "gui_e2e: $*" >&2
  exit 1
}

out=${1:-build/gui-e2e}
mkdir -p "$out"
build_for_screenshots copier copier-ui-demo copier_fault_injection
copier=$PWD/$screenshots_build/copier
demo=$PWD/$screenshots_build/tests/ui/copier-ui-demo
fault_library=$PWD/$screenshots_build/tests/libcopier_fault_injection.so
[[ -f $fault_library ]] || fail "no fault library at $fault_library"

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
# The unreadable photo lies deep, so that the read-error window has a path longer than it is wide.
deep_folder="$source_tree/2010/Очень длинное имя папки для проверки окна/и ещё одна папка с длинным именем"
mkdir -p "$program" "$deep_folder" "$source_tree/Отпуск/пустая папка" "$source_tree/видео"
echo "Письмо маме" >"$source_tree/письмо.txt"
head -c 300000 /dev/urandom >"$deep_folder/снимок.jpg"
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

# Reads of the photo fail in one range, as on a bad sector. The kernel copies nothing itself, so that the
# small chunk size makes the video's copy slow. The locale is a server's or a container's, not Russian:
# the program is Russian all the same, the sizes and dates of its dialogs too.
unreadable=$deep_folder/снимок.jpg
env -u LC_ALL -u LC_NUMERIC -u LC_TIME -u LC_MESSAGES LANG=C.UTF-8 LD_PRELOAD="$fault_library" \
  COPIER_FAULT_FILES="$unreadable" COPIER_FAULT_READ_EIO=100000-100512 COPIER_FAULT_NO_KERNEL_COPY=all \
  COPIER_FAULT_MARKER="$work/faults" QT_QPA_PLATFORM=xcb "$copier" --program-folder "$program" &
copier_pid=$!
main=$(xdotool search --sync --onlyvisible --pid "$copier_pid" --name 'Копирование файлов' | head -n 1)
xdotool windowactivate --sync "$main"

# A fixed-size window offers no maximise button: the window manager takes the functions it offers from the
# Motif hints (their second word; 0x10 is maximise, and 0x1 would turn the list into what is left out).
no_maximise() {
  local functions
  functions=$(xprop -id "$1" _MOTIF_WM_HINTS | awk -F' = ' '{split($2, words, ", "); print words[2]}')
  [[ -n $functions ]] || fail "$2 has no Motif hints"
  (((functions & 0x11) == 0)) || fail "$2 offers a maximise button (functions $functions)"
}
no_maximise "$main" "the main window"

# Where each control lies, as the windows' own code lays them out: "Name x y" in its window's client
# area, the review window's prefixed with "Form2.".
mkdir -p "$work/places"
places=$(QT_QPA_PLATFORM=offscreen "$demo" places --program-folder "$work/places" 2>/dev/null)
# Sets x and y to the centre of the named control.
place() {
  x= y=
  read -r x y < <(awk -v name="$1" '$1 == name {print $2, $3}' <<<"$places")
  [[ -n $y ]] || fail "the windows have no control named $1"
}
# Clicks the middle of a control of the main window.
left=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
top=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
click() {
  place "$1"
  xdotool mousemove --sync $((left + x)) $((top + y)) click 1
  sleep 0.2
}
# The window alone, and the whole screen with the window manager's caption.
shoot() {
  xwd -id "$main" -silent | convert xwd:- "$out/main-$1.png"
  xwd -root -silent | convert xwd:- "$out/main-$1-screen.png"
}

xdotool type --delay 20 "$source_tree"  # into Edit1, which has the focus at start
click Edit2
xdotool type --delay 20 "$work/Архив"
click Edit3  # the chunk size
xdotool key ctrl+a
xdotool type --delay 20 1024
# Edit4, the slice: 1 ms of work in each 10 ms tick, so the copy lasts seconds on a fast disk as well.
click Edit4
xdotool key ctrl+a
xdotool type --delay 20 1
click Memo3  # the files left out; Tab leaves it as it leaves every control
xdotool type --delay 20 '*.tmp'
xdotool key Tab
sleep 0.5
shoot before

# The window of the program other than the main window, when one is open.
other_window() {
  other=$(xdotool search --onlyvisible --pid "$copier_pid" 2>/dev/null | grep -vx "$main" | head -n 1)
  [[ -n $other ]]
}
no_other_window() { ! other_window; }
results_file() { compgen -G "$program/*.txt" >/dev/null; }

click Button3  # "Выполнить", with the mouse: the focus stays on it, and it is disabled
wait_for 30 other_window || fail "the review window did not open"
review=$other
grep -q $'\t' "$program/Программа.ini" && fail "Tab went into the pattern list stored in the settings"
grep -q 'tmp' "$program/Программа.ini" || fail "the pattern list was not stored"
xdotool windowactivate --sync "$review"
sleep 0.5
xwd -id "$review" -frame -silent | convert xwd:- "$out/review.png"
no_maximise "$review" "the review window"
place Form2.Button11
xdotool mousemove --sync --window "$review" "$x" "$y" click 1  # its "Отмена", with the mouse
wait_for 10 no_other_window || fail "Отмена did not close the review window"
sleep 0.5
results_file && fail "a cancel in the review window wrote a results file"

# Enter where the focus was left presses "Выполнить" (not "Отмена", which would close the program), and
# Enter in the review window presses its "Выполнить", whatever was pressed there before.
xdotool key Return
wait_for 30 other_window || fail "Enter did not start the next run"
review=$other
xdotool windowactivate --sync "$review"
sleep 0.3
xdotool key Return

# Esc in the read-error window acts as "Отмена": bridging stops and the unreadable file fails.
read_error_window() { other_window && [[ $other != "$review" ]]; }
wait_for 60 read_error_window || fail "the read-error window did not open"
read_error=$other
xdotool windowactivate --sync "$read_error"
sleep 0.5
xwd -id "$read_error" -frame -silent | convert xwd:- "$out/read-error.png"
no_maximise "$read_error" "the read-error window"
xdotool key Escape
wait_for 5 no_other_window || fail "Esc did not close the read-error window"
grep -q read "$work/faults" || fail "the read fault did not fire"

# The log as the window shows it, copied out of the log panel; and its last line.
read_log() {
  click Memo1
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  log=$(xclip -o -selection clipboard 2>/dev/null || true)
  last_line=$(printf '%s\n' "$log" | grep -v '^$' | tail -n 1)
}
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
[[ $last_line == 'Операция завершена с ошибками!' ]] || fail "the operation ended with: $last_line (see $out/log.txt)"
click Memo1  # the selection goes; the panel stays at the log's end
shoot after

grep -A1 'Не обработаны файлы из-за их повреждений:' "$out/log.txt" | grep -q 'снимок.jpg' ||
  fail "the unreadable file is not logged as damaged"
diff -r -x снимок.jpg "$source_tree" "$work/Архив/Фото" || fail "the copied tree differs from the source"
files=$(find "$source_tree" -type f | wc -l)
done_lines=$(iconv -f WINDOWS-1251 -t UTF-8 "$program"/*.txt | grep -c 'инфо="+"')
((done_lines == files - 1)) || fail "$done_lines of $files files marked done in the results file"

# The job-file dialog speaks Russian; Esc leaves it.
click Button4  # "Открыть..."
wait_for 10 other_window || fail "the open dialog did not open"
xdotool windowactivate --sync "$other"
sleep 1
xwd -id "$other" -frame -silent | convert xwd:- "$out/open-dialog.png"
xdotool key Escape
wait_for 5 no_other_window || fail "Esc did not close the open dialog"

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

click Button5  # "Отмена": idle, so it closes the program
wait_for 5 bash -c "! kill -0 $copier_pid 2>/dev/null" || fail "Отмена did not close the program"
copier_pid=
echo "gui_e2e: copied $((files - 1)) of $files files through the window, one unreadable; pictures in $out"
