# Sourced by the scripts that show windows on a real X server: starts Xvfb with a window manager drawing
# the captions, exports DISPLAY, and stops both when the script exits. The root window gets a colour no
# window uses, set after the window manager starts, which paints the root black.
x_session_background='#3a6ea5'

start_x_session() {
  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
  x_session_xvfb=$!
  x_session_openbox=
  trap stop_x_session EXIT
  export DISPLAY=$display
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  # Quiet: it complains of a missing menu at the start and of the lost display at the end.
  openbox >/dev/null 2>&1 &
  x_session_openbox=$!
  sleep 1
  xsetroot -solid "$x_session_background"
}

stop_x_session() {
  [[ -n ${x_session_openbox:-} ]] && kill "$x_session_openbox" 2>/dev/null
  kill "$x_session_xvfb" 2>/dev/null
  return 0
}
