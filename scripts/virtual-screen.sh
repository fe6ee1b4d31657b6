# Sourced by the scripts that show the program on a private virtual screen.
#
# start_virtual_screen WIDTHxHEIGHT WORKDIR starts Xvfb on a display number
# it picks itself, exports DISPLAY and sets xvfb_pid.
#
# show_program PROGRAM WORKDIR starts the program on it, its standard error in
# WORKDIR/ombrix.log, waits for its window and sets program_pid and shown_ms
# (the moment the window appeared, in milliseconds).
#
# wait_until SECONDS sleeps until that many seconds after the window appeared.
#
# end_program presses Escape, as a user would, and fails unless the program
# then ends with status 0.
#
# stop_virtual_screen ends whatever of these is still running; the caller
# runs it on exit.
xvfb_pid=""
program_pid=""

start_virtual_screen() {
  local size=$1 work=$2 number
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" 3>"$work/displayfd" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  if ! read -r -t 30 number <"$work/displayfd"; then
    cat "$work/xvfb.log" >&2
    echo "the virtual screen did not start" >&2
    return 1
  fi
  export DISPLAY=:$number
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

show_program() {
  local program=$1 work=$2
  program_log=$work/ombrix.log
  "$program" 2>"$program_log" &
  program_pid=$!
  if ! timeout 30 xdotool search --sync --name '^Ombrix Set$' >/dev/null; then
    cat "$program_log" >&2
    echo "the window did not appear" >&2
    return 1
  fi
  shown_ms=$(now_ms)
}

wait_until() {
  local left=$((shown_ms + $1 * 1000 - $(now_ms)))
  [ "$left" -le 0 ] || sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
}

end_program() {
  local status=0
  xdotool key Escape
  wait "$program_pid" || status=$?
  program_pid=""
  if [ "$status" -ne 0 ]; then
    cat "$program_log" >&2
    echo "ombrix exited with status $status after Escape" >&2
    return 1
  fi
}

stop_virtual_screen() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  return 0
}
