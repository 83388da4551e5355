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
use_fltk_chooser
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

# box KEY TITLE ANSWER-KEY EXPECTED [transient]: opens a box with Alt+KEY,
# answers it and checks the answer and whether it is tied to the window.
box() {
    mark
    keys "$win" "alt+$1"
    local b
    b=$(wait_window "^$2\$")
    if [ "$5" = owned ]; then
        xprop -id "$b" WM_TRANSIENT_FOR | grep -q 'window id' || fail "$2 is not owned by the window"
    else
        xprop -id "$b" WM_TRANSIENT_FOR | grep -q 'window id' && fail "$2 has an owner"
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
