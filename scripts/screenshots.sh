#!/usr/bin/env bash
# Opens each window on a real X server (Xvfb, with a window manager drawing the captions) and saves a
# picture of the screen and of the window into a folder, so their look can be checked by eye.
#   bash scripts/screenshots.sh [folder]      (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh
source scripts/lib/screenshots_build.sh
bash scripts/install_missing.sh "${build_packages[@]}" "${window_packages[@]}" "${test_packages[@]}" \
  "${x_packages[@]}"

out=${1:-build/screenshots}
mkdir -p "$out"
build_for_screenshots copier-ui-demo
demo=$screenshots_build/tests/ui/copier-ui-demo

source scripts/lib/x_session.sh
start_x_session
background=$x_session_background
# ImageMagick's import reads Xvfb's root window as black, so the pictures are taken with xwd.

for name in message message-long input readerror browse notice pictures author review review-save; do
  QT_QPA_PLATFORM=xcb "$demo" "$name" &
  pid=$!
  sleep 2
  if [[ $name == review ]]; then
    # Pointing at the main list shows the selected item's full text as a tooltip.
    review=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1 || true)
    [[ -n $review ]] && xdotool mousemove --window "$review" 380 120 && sleep 1.5
  fi
  xwd -root -silent | convert xwd:- "$out/$name-screen.png"
  if [[ $name == review ]]; then
    # The root picture shows the tooltip as a black box, so the tooltip's own picture is laid over it.
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [[ $id == "$review" ]] && continue
      geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        END {print "+" x "+" y}')
      xwd -id "$id" -silent | convert "$out/$name-screen.png" xwd:- -geometry "$geometry" -composite \
        "$out/$name-screen.png"
    done
  fi
  if [[ $name == notice ]]; then
    /usr/bin/python3 scripts/shaped_outside.py "$pid" 800 600 >"$out/notice-outside.pbm"
    convert "$out/notice-screen.png" \( -size 800x600 "xc:$background" \) "$out/notice-outside.pbm" \
      -composite "$out/notice-shaped.png"
    rm "$out/notice-outside.pbm"
  fi
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1 || true)
  if [[ -n $window ]]; then
    xwd -id "$window" -frame -silent | convert xwd:- "$out/$name.png"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
echo "pictures in $out"
