#!/usr/bin/env bash
# The FLTK back end under Xvfb: a logging window procedure (probe.cpp) shows
# what the real window delivers for keys, focus, menus, boxes, file dialogs
# and closing.  Usage: probe.sh PROBE-PROGRAM SCRATCH-FOLDER
set -euo pipefail
probe=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work/files"
. "$(dirname "$0")/xsession.sh"
start_x
has_wm || fail "the window manager did not start"

log=$work/probe.log
printf 'x\n' >"$work/files/Head.OBJ"
printf 'x\n' >"$work/files/notes.txt"
(cd "$work/files" && exec "$probe") >"$log" 2>"$work/probe.err" &
app=$!
pids+=($app)

win=$(wait_window '^PROBE$')
wait_for "$log" '^title ok$'
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT || fail "not maximised"
xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 icon"

# The messages logged since the last mark.
mark() { n0=$(wc -l <"$log"); }
since() { tail -n +$((n0 + 1)) "$log" | grep -v '^paint'; }

# Letters with and without Shift, Alt combinations as system keys.
mark
keys "$win" a shift+b
xdotool keydown alt key k keyup alt
wait_for "$log" '^syskeyup 75 1$'
since | grep -v -E '^(key|syskey)(down|up) (16|18) ' >"$work/keys.txt"
printf '%s\n' 'keydown 65 0' 'keyup 65 1' 'keydown 66 0' 'keyup 66 1' 'syskeydown 75 0' 'syskeyup 75 1' |
    diff - "$work/keys.txt" || fail "letter keys"

# A held key repeats as presses with no release between.
mark
activate "$win"
xdotool keydown j
sleep 1.2
xdotool keyup j
wait_for "$log" '^keyup 74 1$'
since | grep ' 74 ' | uniq -c >"$work/repeat.txt"
awk 'NR == 1 && $1 >= 2 && $2 == "keydown" { ok++ } NR == 2 && $1 == 1 && $2 == "keyup" { ok++ }
     END { exit !(ok == 2 && NR == 2) }' "$work/repeat.txt" || fail "held key: $(cat "$work/repeat.txt")"

# Escape does not close the window.
keys "$win" Escape
sleep 0.3
xwininfo -id "$win" | grep -q IsViewable || fail "Escape closed the window"

# Alt and a mnemonic open the drop-down; the focus loss comes first.
mark
keys "$win" alt+o
sleep 0.3
xdotool key n
wait_for "$log" '^command 258$'
since | grep -v -E 'key' | head -n2 | tr '\n' ' ' | grep -q '^killfocus command 258 $' || fail "drop-down: $(since)"

# above A B: whether window A lies above window B (the window manager's
# stacking list runs from the bottom up).
above() {
    local list i ia=-1 ib=-1
    read -r -a list <<<"$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')"
    for ((i = 0; i < ${#list[@]}; i++)); do
        [ $((list[i])) = "$1" ] && ia=$i
        [ $((list[i])) = "$2" ] && ib=$i
    done
    [ "$ia" -gt "$ib" ] && [ "$ib" -ge 0 ]
}

# box KEY TITLE ANSWER-KEY EXPECTED owned|free: opens a box with Alt+KEY,
# answers it and checks the answer. Every box is tied to the window, so
# that the window manager keeps it above; one without an owner leaves the
# window working, and a click on the window does not hide it.
box() {
    mark
    keys "$win" "alt+$1"
    local b
    b=$(wait_window "^$2\$")
    xprop -id "$b" WM_TRANSIENT_FOR | grep -q 'window id' || fail "$2 is not kept above the window"
    if [ "$5" = owned ]; then
        xprop -id "$b" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "$2 is not owned by the window"
    else
        ! xprop -id "$b" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "$2 has an owner"
        xdotool mousemove --window "$win" 40 $(($(xwininfo -id "$win" | awk '/Height:/ { print $2 }') - 40)) click 1
        sleep 0.3
        above "$b" "$win" || fail "$2 went behind the window at a click on it"
        xdotool key a
        local i
        for ((i = 0; i < 50; i++)); do
            since | grep -q '^keyup 65 ' && break
            sleep 0.1
        done
        since | grep -q '^keyup 65 ' || fail "the window took no key while $2 was up"
    fi
    keys "$b" "$3"
    wait_for "$log" "^answer "
    wait_gone "$b"
    [ "$(since | grep '^answer')" = "answer $4" ] || fail "$2 with $3: $(since | grep '^answer')"
}
box q 'probe question' Return 6 free
box q 'probe question' n 7 free
box q 'probe question' Escape 2 free
box y 'probe yes no' Return 6 owned
box y 'probe yes no' Escape 7 owned
box w 'probe warning' Escape 1 owned

# A box whose reason is its caption is wide enough for the window manager to
# show the caption whole: at least the caption in openbox's title font (its
# default theme's sans, bold, 8 points, at the display's 96 dots an inch)
# and the icon and three buttons beside it in the title bar.
mark
keys "$win" alt+l
b=$(wait_window '^bad mesh, or this file ain.t a mesh file$')
font=$(fc-match -f '%{file}' 'sans:bold')
need=$(($(convert -density 96 -pointsize 8 -font "$font" label:"bad mesh, or this file ain't a mesh file" -format %w info:) + 4 * 20))
have=$(xwininfo -id "$b" | awk '/Width:/ { print $2 }')
[ "$have" -ge "$need" ] || fail "the box is $have pixels wide, its caption needs $need"
keys "$b" Return
wait_for "$log" '^answer 1$'
wait_gone "$b"

# The open dialog: FLTK's chooser in the program's folder, the filter
# matching .OBJ whatever its case, the bare name in the title buffer.
mark
keys "$win" alt+f
d=$(wait_window '^probe open$')
sleep 0.3
keys "$d" H e a d period O B J Return
wait_for "$log" '^file '
[ "$(since | grep '^file')" = "file 1 $work/files/Head.OBJ Head.OBJ" ] || fail "open: $(since | grep '^file')"
wait_gone "$d"

# The save dialog takes a new name; a cancelled one returns 0.
mark
keys "$win" alt+s
d=$(wait_window '^probe save$')
sleep 0.3
keys "$d" n e w period o b j Return
wait_for "$log" '^file '
[ "$(since | grep '^file')" = "file 1 $work/files/new.obj new.obj" ] || fail "save: $(since | grep '^file')"
wait_gone "$d"
mark
keys "$win" alt+s
d=$(wait_window '^probe save$')
sleep 0.3
keys "$d" Escape
wait_for "$log" '^file '
[ "$(since | grep '^file')" = "file 0  " ] || fail "cancelled save: $(since | grep '^file')"

# The window manager's close: msgClose, then msgDestroy, exit code 0.
mark
keys "$win" alt+F4
wait "$app" && rc=0 || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc"
[ "$(since | grep -v -E 'key|killfocus' | tr '\n' ' ')" = "destroy " ] || fail "close: $(since)"
echo "probe: all passed"
