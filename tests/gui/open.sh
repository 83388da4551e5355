#!/usr/bin/env bash
# Opening files from outside under Xvfb: the program started through its
# desktop entry's Exec line with a model's name, as a file manager does; a
# file dropped on the window through the XDND protocol; the file dialogs
# starting in the current file's folder, a name typed over the offered one
# in FLTK's own chooser; and that the toolkit wrote nothing into HOME.
# Usage: open.sh ZEMBRAKO DESKTOP-ENTRY SAMPLES-FOLDER XDND-DROP SCRATCH-FOLDER
set -euo pipefail
prog=$(realpath "$1")
entry=$(realpath "$2")
samples=$(realpath "$3")
xdnd=$(realpath "$4")
work=$5
rm -rf "$work"
mkdir -p "$work/models" "$work/elsewhere"
work=$(realpath "$work")
. "$(dirname "$0")/xsession.sh"
start_x

models=$work/models
cp "$samples/business-model.obj" "$samples/nude-model.obj" "$samples/model.mtl" "$models/"
cp "$samples/nude-model.obj" "$models/Nude Copy.obj"
# File names as the program shows them on Linux: as they are, capitals too.
shown() { printf '%s' "$1"; }

# ---- Started by the desktop entry with a model's name -------------------------

exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "zembrako %f" ] || fail "the desktop entry runs '$exec_line'"
mkdir -p "$work/bin"
ln -s "$prog" "$work/bin/zembrako"
# The file manager's way: %f becomes the file's full path; the working folder
# is somewhere else.
read -r -a cmd <<<"${exec_line/\%f/$models/business-model.obj}"
(cd "$work/elsewhere" && PATH="$work/bin:$PATH" exec "${cmd[@]}" "$models/nude-model.obj") \
    >"$work/zembrako.log" 2>&1 &
app=$!
pids+=($app)

answer() {
    local b
    b=$(wait_window "^$(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1")\$")
    keys "$b" "$2"
    wait_gone "$b"
}
business=$(shown "$models/business-model.obj")
answer 'one file at a time' Return   # the second name is left out, and said so
answer "$business" Return   # other parts as well as a head
answer "$business" Return   # a Business Man's head
win=$(wait_window '^ZEMBRAKO: ')
wait_title "$win" "ZEMBRAKO: $business: head  is Business type: shown with its own head vertexes"
grep -q "^zembrako: one file at a time: $models/nude-model.obj ignored\$" "$work/zembrako.log" ||
    fail "the second name was not said to be ignored: $(cat "$work/zembrako.log")"

# ---- A drop on the window: XDND from another X client --------------------------

"$xdnd" "$win" "file://$models/Nude%20Copy.obj" || fail "the window did not take the drop"
copy=$(shown "$models/Nude Copy.obj")
answer "$copy" Return
answer "$copy" Return
wait_title "$win" "ZEMBRAKO: $copy: head  is Nude type: shown with its own head vertexes"

# ---- The save dialog: in the current file's folder, the name typed over ---------

keys "$win" alt+o
sleep 0.3
xdotool key b
d=$(wait_window '^file to write mesh to\?$')
sleep 0.5
activate "$d"
xdotool type --delay 20 "Typed Over.obj"
xdotool key Return
wait_gone "$d"
# note: the file written is the one shown, in the order written
wait_title "$win" "ZEMBRAKO: $(shown "$models/Typed Over.obj"): head  is Business type: shown with its own head vertexes"
[ -s "$models/Typed Over.obj" ] || fail "no file under the typed name: $(ls "$models")"
[ "$(ls "$models" | wc -l)" = 5 ] || fail "files other than the typed one: $(ls "$models")"

# ---- The open dialog: a bare name is looked for in the current file's folder ----

keys "$win" alt+r
d=$(wait_window '^file to read mesh from\?$')
sleep 0.5
activate "$d"
xdotool type --delay 20 "nude-model.obj"
xdotool key Return
wait_gone "$d"
nude=$(shown "$models/nude-model.obj")
answer "$nude" Return
answer "$nude" Return
wait_title "$win" "ZEMBRAKO: $nude: head  is Nude type: shown with its own head vertexes"

# ---- A drop while a box is up is ignored -------------------------------------------

keys "$win" alt+r
d=$(wait_window '^file to read mesh from\?$')
"$xdnd" "$win" "file://$models/business-model.obj" || true
sleep 0.5
keys "$d" Escape
wait_gone "$d"
sleep 0.5
[ "$(xdotool getwindowname "$win")" = "ZEMBRAKO: $nude: head  is Nude type: shown with its own head vertexes" ] ||
    fail "a drop under the open dialog was not ignored: $(xdotool getwindowname "$win")"

keys "$win" alt+x
timeout 10 tail --pid="$app" -f /dev/null || fail "the program did not end"
rc=0
wait "$app" || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc"

# ---- A Poser character file named on the command line ----------------------------

cp "$samples/nude-morphs.cr2" "$models/"
poser=$(shown "$models/nude-morphs.cr2")
(cd "$work/elsewhere" && exec "$prog" "$models/nude-morphs.cr2") >"$work/zembrako-poser.log" 2>&1 &
app=$!
pids+=($app)
win=$(wait_window '^ZEMBRAKO: ')
morph="ZEMBRAKO: $poser: head morph head:1 Cheek, 1 of 2: made in Nude order"
wait_title "$win" "$morph: deltas read as Nude numbers, drawn 10 times their size"
sleep 0.5
shot poser-n >/dev/null
keys "$win" b
wait_title "$win" "$morph: deltas read as Business numbers, drawn 10 times their size"
sleep 0.5
shot poser-b >/dev/null
d=$(compare -metric AE "$work/poser-n.png" "$work/poser-b.png" null: 2>&1 | cut -d' ' -f1 || true)
[ "${d:-0}" != 0 ] || fail "the morph read as Business numbers is drawn as when read as Nude ones"
keys "$win" m
wait_title "$win" "ZEMBRAKO: $poser: head morph head:1 BrowUp, 2 of 2: made in Nude order: deltas read as Business numbers, drawn 10 times their size"
keys "$win" alt+x
timeout 10 tail --pid="$app" -f /dev/null || fail "the program did not end"

# ---- The toolkit wrote nothing the user did not ask for ------------------------

# The HOME of the runs above was empty: no FLTK preferences, no file
# chooser's settings, no list of recently used files (openbox keeps its log).
left=$(find "$HOME" -mindepth 1 -not -path "$HOME/.cache" -not -path "$HOME/.cache/openbox*")
[ -z "$left" ] || fail "the program left in HOME: $left"
echo "open: all passed"
