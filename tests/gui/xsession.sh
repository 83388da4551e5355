# Shared by the desktop tests: a private X server with a window manager, and
# small helpers that wait for windows and titles with timeouts. Source it
# with $work set to a scratch folder; it sets DISPLAY and HOME and cleans up
# on exit.

fail() {
    echo "FAIL: $*" >&2
    [ -n "${work:-}" ] && shot "failure" >/dev/null 2>&1
    exit 1
}

pids=()
# Each process gets a polite end, then a forced one: a program stuck in a
# dialog must not keep the test (and ctest's pipe) alive.
cleanup() {
    local p j
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        p=${pids[i]}
        kill "$p" 2>/dev/null || continue
        for ((j = 0; j < 30; j++)); do
            kill -0 "$p" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    return 0
}
trap cleanup EXIT

# Xvfb on a free display number (it picks one and tells it through -displayfd),
# then openbox when it is installed, so that maximising, focus and the close
# button behave as on a desktop.
start_x() {
    mkdir -p "$work/home"
    export HOME="$work/home"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    if command -v openbox >/dev/null; then
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        pids+=($!)
        for ((i = 0; i < 100; i++)); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
}

has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# wait_window REGEX [SECONDS]: the id of a visible window whose title
# matches, waiting for it to appear.
wait_window() {
    local re=$1 t=${2:-10} i id
    for ((i = 0; i < t * 10; i++)); do
        id=$(xdotool search --onlyvisible --name "$re" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window titled /$re/ within ${t}s"
}

# wait_gone ID [SECONDS]: until the window is no longer mapped.
wait_gone() {
    local id=$1 t=${2:-10} i
    for ((i = 0; i < t * 10; i++)); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || return 0
        sleep 0.1
    done
    fail "window $id still shown after ${t}s"
}

# wait_title ID TEXT [SECONDS]: until the window's title is exactly TEXT.
wait_title() {
    local id=$1 want=$2 t=${3:-10} i got=
    for ((i = 0; i < t * 10; i++)); do
        got=$(xdotool getwindowname "$id" 2>/dev/null) || got=
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done
    fail "title is '$got', wanted '$want'"
}

# activate ID: gives the window the keyboard focus, so that keys reach it.
activate() {
    local id=$1 i
    for ((i = 0; i < 50; i++)); do
        if has_wm; then
            timeout 2 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
        else
            timeout 2 xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
        fi
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
        sleep 0.1
    done
    fail "could not give window $id the focus"
}

# keys ID KEY...: the keys, one after another, to that window.
keys() {
    local id=$1
    shift
    activate "$id"
    xdotool key --delay 30 "$@"
}

# shot NAME: a screenshot of the whole screen as $work/NAME.png.
shot() {
    import -window root "$work/$1.png"
    echo "$work/$1.png"
}

# wait_for FILE PATTERN [SECONDS]: until a line of FILE matches PATTERN.
wait_for() {
    local f=$1 re=$2 t=${3:-10} i
    for ((i = 0; i < t * 10; i++)); do
        grep -q -E -- "$re" "$f" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "no line /$re/ in $f within ${t}s"
}
