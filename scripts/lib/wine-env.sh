# Sourced by scripts/setup, scripts/test, scripts/demo and scripts/wine-run:
# the environment of every Wine command of the project, a display for its
# windows (Xvfb when none is set) and Wine's desktop made ready before the
# first window opens. The caller sets BUILD_ROOT first and calls wine_stop and
# display_stop from its exit trap; both wait until what they stop has ended.

scripts_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The project's own prefix, whatever the caller's environment names.
wine_env() {
  export WINEPREFIX="$BUILD_ROOT/wineprefix"
  export WINEDEBUG="${WINEDEBUG:--all}"
  # Wine must not try to fetch its Mono and Gecko add-ons: no machine here can download them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# display_start FIRST LAST: when DISPLAY is not set, starts Xvfb on a free
# display number from FIRST to LAST and waits until it takes clients. Fails,
# saying so, when none could be started.
display_pid=""
display_start() {
  [ -z "${DISPLAY:-}" ] || return 0
  local n lock
  for n in $(seq "$1" "$2"); do
    lock="/tmp/.X$n-lock"
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "$lock" ]; } && continue
    # In a session of its own: the terminal's Ctrl-C would end it under the
    # programs still drawing on it; the caller's exit trap stops it.
    setsid Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    display_pid=$!
    # The server writes its pid into the lock before it opens its socket; a
    # server that ends first, or a lock of another pid, lost the number to
    # another program. The bound only turns a hang into a failure.
    for _ in $(seq 1 300); do
      kill -0 "$display_pid" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' 2>/dev/null <"$lock")" = "$display_pid" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    display_stop
  done
  echo "$(basename "$0"): no Xvfb display could be started on :$1 to :$2" >&2
  return 1
}

display_stop() {
  [ -n "$display_pid" ] || return 0
  kill "$display_pid" 2>/dev/null || true
  wait "$display_pid" 2>/dev/null || true
  display_pid=""
}

# wine_start KEEPER: one persistent wineserver for the run, so that each
# program starts in milliseconds, with Wine's background services and its
# desktop started now. Wine starts them with the first program that needs
# them, and they would inherit that program's pipes (keeping a test waiting)
# or, started with no display, leave a desktop that cannot make windows. The
# desktop stays until the wineserver stops, held by KEEPER (the build's
# tests/fixtures/desktop_keeper.exe). Needs DISPLAY.
wine_started=""
keeper_pid=""
wine_start() {
  local ready="${1%.exe}.out"
  if ! wineserver -p 2>/dev/null; then
    # A wineserver of this prefix runs already: one whose last program has
    # just ended stays a few seconds, another run's stays until that run
    # ends. Its desktop may have no display: wait for it and start our own.
    wineserver -w
    wineserver -p
  fi
  wine_started=1
  "$scripts_dir/wine-run" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  : >"$ready"
  "$scripts_dir/wine-run" "$1" </dev/null >"$ready" 2>/dev/null &
  keeper_pid=$!
  for _ in $(seq 1 600); do
    grep -qs "desktop ready" "$ready" && return 0
    sleep 0.1
  done
  echo "$(basename "$0"): Wine's desktop did not start within 60 s" >&2
  return 1
}

# Ends the wineserver and every Wine process of the prefix, and waits until
# they have ended.
wine_stop() {
  [ -n "$wine_started" ] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if [ -n "$keeper_pid" ]; then wait "$keeper_pid" 2>/dev/null || true; fi
  wine_started=""
  keeper_pid=""
}
