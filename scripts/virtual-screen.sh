# Sourced by the scripts that show the program on a private virtual screen.
#
# start_virtual_screen WIDTHxHEIGHT WORKDIR starts Xvfb on a display number
# it picks itself, exports DISPLAY and sets xvfb_pid; the caller stops it.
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
