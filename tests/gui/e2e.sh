#!/usr/bin/env bash
# The desktop program end to end under Xvfb: start-up with the help screen,
# reading a model through the menu and the file dialog, the view keys, the
# output in Nude order through the save dialog, a bad file, taking another
# real-looking head as the reference, and exit.
# Usage: e2e.sh ZEMBRAKO SAMPLES-FOLDER SCRATCH-FOLDER [ZEMBRAKO-CLI]
# The screenshots stay in SCRATCH-FOLDER.
set -euo pipefail
prog=$(realpath "$1")
samples=$(realpath "$2")
work=$3
cli=${4:-}
rm -rf "$work"
mkdir -p "$work/files"
work=$(realpath "$work")
. "$(dirname "$0")/xsession.sh"
start_x
# The kept reference head goes here, never into the user's own settings.
export XDG_CONFIG_HOME=$work/config
kept=$XDG_CONFIG_HOME/zembrako/reference-head.obj

files=$work/files
cp "$samples/business-model.obj" "$samples/nude-model.obj" "$samples/model.mtl" "$files/"
cp "$(dirname "$0")/../otherhead/other-nude-model.obj" "$files/"
printf 'v 1 2\nf 1 1 1\n' >"$files/bad.obj"
# File names as the program shows them on Linux: as they are.
shown() { printf '%s' "$files/$1"; }

(cd "$files" && exec "$prog") >"$work/zembrako.log" 2>&1 &
app=$!
pids+=($app)

# ---- Start-up: the title, maximised, the help text on white ----------------

win=$(wait_window '^ZEMBRAKO$')
if has_wm; then
    xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ || fail "not maximised"
fi
xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 icon"

# The client area under the menu bar, in screen coordinates.
geo=$(xwininfo -id "$win")
wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geo")
wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geo")
ww=$(sed -n 's/.*Width: *//p' <<<"$geo")
wh=$(sed -n 's/.*Height: *//p' <<<"$geo")
menu=25 status=22
cx=$wx cy=$((wy + menu)) cw=$ww ch=$((wh - menu - status))

# crop SHOT NAME: the client area of a screenshot as NAME.png.
crop() { convert "$work/$1.png" -crop "${cw}x${ch}+${cx}+${cy}" +repage "$work/$2.png"; }
# box NAME: the bounding box of what is drawn in a client-area picture,
# as "left top right bottom".
box() {
    convert "$work/$1.png" -threshold 50% -negate -format '%@' info: |
        awk -F'[x+]' '{ print $3, $4, $3 + $1 - 1, $4 + $2 - 1 }'
}
# mean NAME X Y W H: the mean brightness of a part of a picture, 0 to 1.
mean() { convert "$work/$1.png" -crop "$4x$5+$2+$3" -colorspace gray -format '%[fx:mean]' info:; }
# differ A B: how many pixels of two pictures differ.
differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1 || true; }
# snap NAME: a screenshot and its client area (NAME.png and NAME-c.png).
snap() { shot "$1" >/dev/null && crop "$1" "$1-c"; }
# snap_changed NAME OLD: waits until the client area differs from OLD-c.
snap_changed() {
    local i
    for ((i = 0; i < 50; i++)); do
        snap "$1"
        [ "$(differ "$1-c" "$2-c")" != 0 ] && return 0
        sleep 0.1
    done
    fail "the picture did not change from $2"
}

sleep 0.3
snap start
# The help text: ink at the top left, nothing at the bottom right.
awk -v m="$(mean start-c 0 0 600 380)" 'BEGIN { exit !(m < 0.97) }' || fail "no help text at the top left"
awk -v m="$(mean start-c 700 $((ch - 100)) $((cw - 700)) 100)" 'BEGIN { exit !(m == 1) }' ||
    fail "the help screen is not white below the text"

# answer CAPTION KEY [owned|free]: waits for the box, checks that it is kept
# above the window and whether it is owned (modal), answers it and waits
# until it is gone.
answer() {
    local b
    b=$(wait_window "^$(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1")\$")
    xprop -id "$b" WM_TRANSIENT_FOR | grep -q 'window id' || fail "box '$1' is not kept above the window"
    if [ "${3:-}" = owned ]; then
        xprop -id "$b" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "box '$1' is not owned by the window"
    elif [ "${3:-}" = free ]; then
        ! xprop -id "$b" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "box '$1' has an owner"
    fi
    keys "$b" "$2"
    wait_gone "$b"
}

# choose TITLE NAME [OFFERED]: types NAME into the file dialog and confirms.
# The dialogs offer the current file's name: it is erased from the end first
# (open.sh types over it instead).
choose() {
    local d
    d=$(wait_window "^$1\$")
    sleep 0.3
    activate "$d"
    if [ -n "${3:-}" ]; then
        xdotool key End
        xdotool key --delay 10 --repeat "${#3}" BackSpace
    fi
    xdotool type --delay 15 "$2"
    xdotool key Return
    wait_gone "$d"
}

# ---- Reading the Business model -----------------------------------------------

keys "$win" alt+r
choose 'file to read mesh from\?' business-model.obj
answer "$(shown business-model.obj)" Return owned   # other parts as well as a head
answer "$(shown business-model.obj)" Return free    # a Business Man's head
title="ZEMBRAKO: $(shown business-model.obj): head  is Business type: shown with"
wait_title "$win" "$title its own head vertexes"
sleep 0.3
snap v-x

# The head's box in the model's units for each axis: the head is what the
# faces of the group named head use.
read -r -a ext < <(awk '
    $1 == "v" { n++; X[n] = $2; Y[n] = $3; Z[n] = $4 }
    $1 == "g" { inhead = ($2 == "head") }
    $1 == "f" && inhead { for (i = 2; i <= NF; i++) { split($i, c, "/"); k = c[1] < 0 ? n + 1 + c[1] : c[1]; H[k] = 1 } }
    END {
        first = 1
        for (k in H) {
            if (first) { x0 = x1 = X[k]; y0 = y1 = Y[k]; z0 = z1 = Z[k]; first = 0 }
            if (X[k] < x0) x0 = X[k]; if (X[k] > x1) x1 = X[k]
            if (Y[k] < y0) y0 = Y[k]; if (Y[k] > y1) y1 = Y[k]
            if (Z[k] < z0) z0 = Z[k]; if (Z[k] > z1) z1 = Z[k]
        }
        print x0, x1, y0, y1, z0, z1
    }' "$files/business-model.obj")
# expect AXIS: the box the program puts the head in: 5 pixels from the left
# and bottom edges, scaled to fill the tighter direction.
expect() {
    local u0 u1 v0 v1
    case $1 in
    x) u0=${ext[4]} u1=${ext[5]} v0=${ext[2]} v1=${ext[3]} ;;
    y) u0=${ext[0]} u1=${ext[1]} v0=${ext[4]} v1=${ext[5]} ;;
    z) u0=${ext[0]} u1=${ext[1]} v0=${ext[2]} v1=${ext[3]} ;;
    esac
    awk -v u0="$u0" -v u1="$u1" -v v0="$v0" -v v1="$v1" -v w="$cw" -v h="$ch" 'BEGIN {
        uu = u1 - u0; vv = v1 - v0; if (uu == 0) uu = 1; if (vv == 0) vv = 1
        sh = (w - 10) / uu; sv = (h - 10) / vv; s = sv <= sh ? sv : sh
        print 5, int(h - (vv * s + 5)), int(uu * s + 5), h - 5 }'
}
# inbox NAME AXIS: the drawing fills the expected box, give or take a pixel.
inbox() {
    local got want
    got=$(box "$1")
    want=$(expect "$2")
    paste -d' ' <(tr ' ' '\n' <<<"$got") <(tr ' ' '\n' <<<"$want") |
        awk '{ d = $1 - $2; if (d < -1 || d > 1) bad = 1 } END { exit bad }' ||
        fail "$1: the lines fill $got, not the head's box $want"
}
inbox v-x-c x

# ---- The status line: the verdict, drawn under the picture ------------------

# ink NAME X Y W H: how many dark pixels a part of a picture has.
ink() { convert "$work/$1.png" -crop "$4x$5+$2+$3" -colorspace gray -threshold 40% -negate -format '%[fx:round(mean*w*h)]' info:; }
[ "$(ink v-x "$cx" $((cy + ch + 3)) 400 16)" -gt 100 ] || fail "no status line under the picture"

# ---- Key C against the verdict its positions told: asked again, Enter No ---

keys "$win" c
answer 'what sort of head is it?' n free
answer "$(shown business-model.obj)" Return free   # Nude all the same? Enter: No
wait_title "$win" "$title its own head vertexes"
keys "$win" c
answer 'what sort of head is it?' n free
answer "$(shown business-model.obj)" y free
wait_title "$win" "ZEMBRAKO: $(shown business-model.obj): head  is Nude type (as you told me): shown with its own head vertexes"
keys "$win" c
answer 'what sort of head is it?' y free     # back to what the positions say: no question
wait_title "$win" "$title its own head vertexes"

# ---- The smallest window still shows the whole menu --------------------------

if has_wm; then
    xdotool mousemove $((wx + ww / 2)) $((wy - 10)) click --repeat 2 --delay 80 1   # the title bar: unmaximise
    sleep 0.5
    xdotool windowsize --sync "$win" 100 100 2>/dev/null || true
    sleep 0.5
    small=$(xwininfo -id "$win")
    sw=$(sed -n 's/.*Width: *//p' <<<"$small")
    sx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$small")
    sy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$small")
    [ "$sw" -gt 300 ] && [ "$sw" -lt 600 ] || fail "the smallest window is $sw pixels wide"
    shot small >/dev/null
    # the last entry, "help", is drawn whole: ink near the right end of the bar, then grey to the edge
    [ "$(ink small $((sx + sw - 60)) $((sy + 5)) 50 15)" -gt 20 ] || fail "the menu's last entry is cut at the smallest size"
    xdotool mousemove $((sx + sw / 2)) $((sy - 10)) click --repeat 2 --delay 80 1     # maximise again
    for ((i = 0; i < 50; i++)); do
        [ "$(xwininfo -id "$win" | sed -n 's/.*Width: *//p')" = "$ww" ] && break
        sleep 0.1
    done
    [ "$(xwininfo -id "$win" | sed -n 's/.*Width: *//p')" = "$ww" ] || fail "not maximised again"
    sleep 0.3
fi

# ---- The keys: positions B, N, V and the axes X, Y, Z -----------------------

keys "$win" b
wait_title "$win" "$title Business Man's head vertexes"
snap_changed b-x start   # settles after the repaint
sleep 0.2
snap b-x
# The Business positions are the head's own: the same picture.
[ "$(differ b-x-c v-x-c)" -lt 50 ] || fail "Business positions differ from the Business head's own"

keys "$win" n
wait_title "$win" "$title Nude Man's head vertexes"
snap_changed n-x b-x
sleep 0.2
snap n-x
# Nude positions on a Business head: the same points, crooked lines.
[ "$(differ n-x-c b-x-c)" -gt 500 ] || fail "Nude positions look like the Business ones"
inbox n-x-c x

keys "$win" v
wait_title "$win" "$title its own head vertexes"
snap_changed v-x2 n-x
keys "$win" y
snap_changed v-y v-x2
sleep 0.2
snap v-y
inbox v-y-c y
keys "$win" z
snap_changed v-z v-y
sleep 0.2
snap v-z
inbox v-z-c z
keys "$win" x
snap_changed v-x3 v-z
sleep 0.2
snap v-x3
[ "$(differ v-x3-c v-x-c)" = 0 ] || fail "back on X the picture is not the first one"

# ---- Output in Nude order through the save dialog ---------------------------

keys "$win" alt+o
sleep 0.3
xdotool key n
choose 'file to write mesh to\?' out-nude.obj business-model-nude.obj
wait_title "$win" "ZEMBRAKO: $(shown out-nude.obj): head  is Nude type: shown with its own head vertexes"
[ -s "$files/out-nude.obj" ] || fail "nothing written"

# The expected file: the Nude model as the program writes it, read and
# written back in its own order.
keys "$win" alt+r
choose 'file to read mesh from\?' nude-model.obj out-nude.obj
answer "$(shown nude-model.obj)" Return owned
answer "$(shown nude-model.obj)" Return free
wait_title "$win" "ZEMBRAKO: $(shown nude-model.obj): head  is Nude type: shown with its own head vertexes"
keys "$win" alt+o
sleep 0.3
xdotool key n
choose 'file to write mesh to\?' nude-as-read.obj nude-model-nude.obj
wait_title "$win" "ZEMBRAKO: $(shown nude-as-read.obj): head  is Nude type: shown with its own head vertexes"
cmp "$files/out-nude.obj" "$files/nude-as-read.obj" || fail "the Business model in Nude order is not the Nude model"
if [ -n "$cli" ]; then
    "$cli" convert --to nude "$files/nude-model.obj" "$work/cli-nude.obj" >/dev/null
    cmp "$files/out-nude.obj" "$work/cli-nude.obj" || fail "the window and zembrako-cli write different files"
fi

# ---- A Poser file: marks, framing, flicking, C against a clear verdict ------

cp "$samples/nude-morphs.cr2" "$files/"
keys "$win" alt+r
choose 'file to read mesh from\?' nude-morphs.cr2 nude-as-read.obj
mtitle="ZEMBRAKO: $(shown nude-morphs.cr2): head morph head:1 Cheek, 1 of 2: made in Nude order"
wait_title "$win" "$mtitle: deltas read as Nude numbers, drawn 10 times their size"
sleep 0.3
snap p-v
# reds NAME: how many pixels of a picture are pure red (the marks).
reds() { convert "$work/$1.png" -fill black +opaque red -fill white -opaque red -format '%[fx:round(mean*w*h)]' info:; }
[ "$(reds p-v-c)" -gt 100 ] || fail "no marks where the two orders differ"
keys "$win" b
wait_title "$win" "$mtitle: deltas read as Business numbers, drawn 10 times their size"
snap_changed p-b p-v
sleep 0.2
snap p-b
[ "$(differ p-b-c p-v-c)" -gt 200 ] || fail "the wrong reading of the morph looks like the right one"
keys "$win" n f
snap_changed p-f p-b
sleep 0.2
snap p-f
# redspan NAME: the width of the box around the marks.
redspan() { convert "$work/$1.png" -fill black +opaque red -fill white -opaque red -format '%@' info: | cut -dx -f1; }
[ "$(redspan p-f-c)" -gt $((2 * $(redspan p-v-c))) ] || fail "framed on the morph, the marks spread no wider"
keys "$win" b
snap_changed p-fb p-f
sleep 0.2
snap p-fb
[ "$(differ p-fb-c p-f-c)" -gt "$(differ p-b-c p-v-c)" ] || fail "framed, the two readings differ no more plainly"
# C, Yes (Business) against the clear Nude verdict: the check; Enter is No.
keys "$win" c
answer 'which order was this head morph made in?' y free
answer "$(shown nude-morphs.cr2)" Return free
keys "$win" n
wait_title "$win" "$mtitle: deltas read as Nude numbers, drawn 10 times their size"
keys "$win" f

# ---- Key L: the list of head morphs; the window follows the choice ----------

keys "$win" l
lst=$(wait_window '^the head morphs and their orders$')
sleep 0.3
import -window "$lst" "$work/list.png" 2>/dev/null || true
keys "$lst" Down
wait_title "$win" "ZEMBRAKO: $(shown nude-morphs.cr2): head morph head:1 BrowUp, 2 of 2: made in Nude order: deltas read as Nude numbers, drawn 10 times their size"
keys "$lst" Escape
wait_gone "$lst"
keys "$win" shift+m
wait_title "$win" "$mtitle: deltas read as Nude numbers, drawn 10 times their size"

# ---- A morph package: the head morphs of the files it reads, with their file --

cp "$samples/business-morphs.cr2" "$files/"
printf '{\n\nversion\n\t{\n\tnumber 6\n\t}\nreadScript "business-morphs.cr2"\n}\n' >"$files/all-morphs.pz2"
keys "$win" alt+r
choose 'file to read mesh from\?' all-morphs.pz2 nude-morphs.cr2
ptitle="ZEMBRAKO: $(shown all-morphs.pz2): head morph head:1 Cheek (in business-morphs.cr2), 1 of 2: made in Business order"
wait_title "$win" "$ptitle: deltas read as Business numbers, drawn 10 times their size"
sleep 0.3
snap pk
[ "$(reds pk-c)" -gt 100 ] || fail "no marks on the package's morph"
keys "$win" l
b=$(wait_window '^the head morphs and their orders$')
sleep 0.3
import -window "$b" "$work/pk-list.png" 2>/dev/null || true
keys "$b" Return
wait_gone "$b"

# ---- Unsure morphs, all told at once from the list --------------------------

cat "$samples/business-morphs.cr2" "$samples/../morphs/tests/data/business.cr2" >"$files/mixed.cr2"
keys "$win" alt+r
choose 'file to read mesh from\?' mixed.cr2 all-morphs.pz2
answer "$(shown mixed.cr2)" Return free   # 2 of them can't be told
keys "$win" l
lst=$(wait_window '^the head morphs and their orders$')
sleep 0.3
import -window "$lst" "$work/unsure-list.png" 2>/dev/null || true
keys "$lst" alt+n                            # all unsure morphs were made in Nude order
wait_gone "$lst"
lst=$(wait_window '^the head morphs and their orders$')   # shown again, with their orders
sleep 0.3
import -window "$lst" "$work/told-list.png" 2>/dev/null || true
keys "$lst" Down Down Down
wait_title "$win" "ZEMBRAKO: $(shown mixed.cr2): head morph head:1 Frown, 4 of 4: made in Nude order (as you told me): deltas read as Nude numbers, drawn 10 times their size"
keys "$lst" Return                           # Show it
wait_gone "$lst"
keys "$win" alt+o
sleep 0.3
xdotool key b
choose 'file to write Poser file to\?' mixed-told.cr2 mixed-business.cr2
answer "$(shown mixed-told.cr2)" Return owned   # what was renumbered
[ -s "$files/mixed-told.cr2" ] || fail "the file with its unsure morphs told was not written"

# ---- A head the stand-in does not know: the offer, Yes, the kept file -------

[ ! -e "$kept" ] || fail "a reference head is kept before any was offered"
keys "$win" alt+r
choose 'file to read mesh from\?' other-nude-model.obj mixed-told.cr2
answer "$(shown other-nude-model.obj)" Return owned   # other parts as well as a head
answer "$(shown other-nude-model.obj)" y owned        # the offer: Yes
answer "$(shown other-nude-model.obj)" Return free    # a Nude Man's head
wait_title "$win" "ZEMBRAKO: $(shown other-nude-model.obj): head  is Nude type: shown with its own head vertexes"
[ -s "$kept" ] || fail "Yes kept no reference head in $kept"

# ---- A bad file: the bad-line box, then the bad-mesh box; the file that ----
# ---- was open stays open, drawn, with its title ----------------------------

keys "$win" alt+r
choose 'file to read mesh from\?' bad.obj other-nude-model.obj
answer 'line 1 is bad: <3 args' Return free
answer 'bad mesh, or this file ain'"'"'t a mesh file' Return owned
wait_title "$win" "ZEMBRAKO: $(shown other-nude-model.obj): head  is Nude type: shown with its own head vertexes"
sleep 0.3
snap bad
awk -v m="$(mean bad-c 0 0 "$cw" "$ch")" 'BEGIN { exit !(m < 1) }' || fail "no picture of the file open after a bad file"

# ---- Exit through the menu: the process ends with code 0 --------------------

# stop: ends the program with Alt+X and checks its exit code.
stop() {
    keys "$win" alt+x
    rc=0
    timeout 10 tail --pid="$app" -f /dev/null || fail "the program did not end"
    wait "$app" || rc=$?
    [ "$rc" = 0 ] || fail "exit code $rc"
}
stop

# ---- The next start names the kept head on the help screen ------------------

(cd "$files" && exec "$prog") >"$work/zembrako2.log" 2>&1 &
app=$!
pids+=($app)
win=$(wait_window '^ZEMBRAKO$')
sleep 0.3
snap_changed restart start
sleep 0.3
snap restart
# Only the reference block at the end of the help text changes: the pixels
# that differ lie below its first lines, and the text still starts as before.
read -r _ dt _ _ < <(convert "$work/start-c.png" "$work/restart-c.png" -compose difference -composite \
    -threshold 0 -format '%@' info: | awk -F'[x+]' '{ print $3, $4, $3 + $1 - 1, $4 + $2 - 1 }')
[ "$dt" -gt 100 ] || fail "the help screen changed from its row $dt down, not only in the reference block"
[ "$(mean restart-c 0 0 "$cw" 100)" = "$(mean start-c 0 0 "$cw" 100)" ] || fail "the help text starts differently"
awk -v m="$(mean restart-c 700 $((ch - 100)) $((cw - 700)) 100)" 'BEGIN { exit !(m == 1) }' ||
    fail "the help screen is not white below the text after the restart"
if [ -n "$cli" ]; then
    "$cli" reference >"$work/cli-reference.txt"
    grep -qF "$kept" "$work/cli-reference.txt" || fail "zembrako-cli reference does not name $kept: $(cat "$work/cli-reference.txt")"
fi
stop
echo "e2e: all passed; screenshots in $work"
