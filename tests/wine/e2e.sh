#!/usr/bin/env bash
# The Windows program as a user drives it, under wine in the session of
# tests/wine/session.sh (WINEPREFIX, DISPLAY with a window manager), with
# xdotool: the start with its title and help text, reading a model through
# the menu and the open dialog with its boxes, keys B and N, both outputs
# through the save dialog compared byte for byte with the Linux program's
# output, and exit with code 0.
#
#   e2e.sh zembrako.exe listwindows.exe zembrako-cli SAMPLE.obj WORKDIR
#
# zembrako-cli is the command-line companion built for Linux; it writes the
# expected files. SAMPLE is a Business model with other parts than the head.
# The model and the outputs live on the prefix's drive C, so that their
# names stay short (the program takes names of up to 127 characters) wherever
# the checkout is; logs, pictures and, on failure, the files go to WORKDIR.
set -euo pipefail
exe=$(realpath "$1") listwindows=$(realpath "$2") cli=$(realpath "$3") sample=$(realpath "$4") work=$5
: "${WINEPREFIX:?run inside tests/wine/session.sh}" "${DISPLAY:?no display}"
export WINEDEBUG=-all

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
files="$WINEPREFIX/drive_c/zembrako-e2e"
rm -rf "$files"
mkdir -p "$files"
log="$work/log"
pid=""
fail() {
    echo "FAIL: $*" >&2
    echo "-- windows:" >&2
    windows >&2 || true
    timeout 20 import -window root "$work/screen-at-failure.png" 2>/dev/null || true
    cp -r "$files" "$work/files" 2>/dev/null || true
    echo "-- screen: $work/screen-at-failure.png, files: $work/files, program: $work/exe.log" >&2
    exit 1
}
cleanup() {
    [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
}
trap cleanup EXIT

# The input under a name with capitals: titles and boxes show it lower-cased.
cp "$sample" "$files/Model.OBJ"
in='C:\zembrako-e2e\Model.OBJ'
lc() { printf '%s' "$1" | tr 'A-Z' 'a-z'; }
"$cli" convert --to nude "$sample" "$work/expected-nude.obj" >"$log" 2>&1 ||
    fail "the Linux program could not convert the sample: $(cat "$log")"
"$cli" convert --to business "$sample" "$work/expected-business.obj" >>"$log" 2>&1 ||
    fail "the Linux program could not convert the sample: $(cat "$log")"

# ---- helpers -------------------------------------------------------------

# Every X or wine call has a time limit, so that nothing waits for ever.
x() { timeout 10 xdotool "$@"; }

# What listwindows.exe sees, as lines "W title|zoomed|left,top|owned" and
# "T class|text".
windows() { { timeout 30 wine "$listwindows" "$@" 2>/dev/null || true; } | tr -d '\r'; }

# Waits (up to 30 s, looking again every 0.2 s) until a visible window has
# exactly this title; prints its X id.
xwindow() {
    local t=$1 id
    for _ in $(seq 150); do
        for id in $(x search --onlyvisible --name . 2>/dev/null); do
            if [ "$(x getwindowname "$id" 2>/dev/null)" = "$t" ]; then
                echo "$id"
                return 0
            fi
        done
        [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$t'"
        sleep 0.2
    done
    fail "no window titled '$t'"
}

# Waits (up to 30 s) until the window titled t is gone; with a text, until
# no window of that title shows that text (the next box may have its title).
gone() {
    local t=$1 text=${2:-} seen
    for _ in $(seq 150); do
        seen=$(windows "$t")
        if [ -z "$text" ]; then
            grep -q '^W ' <<<"$seen" || return 0
        else
            grep -qxF "T Static|$text" <<<"$seen" || return 0
        fi
        sleep 0.2
    done
    fail "window '$t' stays open"
}

# Gives the X window the keyboard focus, asking again until it has it.
focus() {
    local id=$1
    for _ in $(seq 10); do
        x windowactivate --sync "$id" >/dev/null 2>&1 || x windowfocus --sync "$id" >/dev/null 2>&1 || true
        if [ "$(x getwindowfocus 2>/dev/null)" = "$id" ] || [ "$(x getactivewindow 2>/dev/null)" = "$id" ]; then
            sleep 0.3
            return 0
        fi
        sleep 0.5
    done
    fail "window $id does not take the focus"
}

# Keys to the X window id, once it has the focus.
keys() {
    local id=$1
    shift
    focus "$id"
    x key --delay 120 "$@"
}

# The main window's title (up to 30 s until it is the expected one): the
# main window is the maximised one.
title() { windows | sed -n 's/^W \([^|]*\)|1|.*/\1/p' | head -n1; }
title_is() {
    local got=""
    for _ in $(seq 150); do
        got=$(title)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "title '$got', expected '$1'"
}

# A box: its title, whether the main window owns it (1; 2 for a box without
# an owner, which the window keeps above it and which leaves it working),
# its message and its number of buttons; answered with a key.
box() {
    local caption=$1 owned=$2 text=$3 buttons=$4 answer=$5 id seen
    id=$(xwindow "$caption")
    seen=$(windows "$caption")
    grep -q "^W .*|$owned\$" <<<"$seen" || fail "box '$caption' should have owned=$owned: $seen"
    grep -qxF "T Static|$text" <<<"$seen" || fail "box '$caption' without the text '$text': $seen"
    [ "$(grep -c '^T Button|' <<<"$seen")" = "$buttons" ] ||
        fail "box '$caption' should have $buttons buttons: $seen"
    keys "$id" "$answer"
    gone "$caption" "$text"
}

# A file dialog: the name typed into its name field, then Enter.
dialog() {
    local t=$1 name=$2 id
    id=$(xwindow "$t")
    sleep 0.5  # the dialog fills its folder list before it takes typing
    focus "$id"
    x type --delay 30 "$name"
    x key Return
    gone "$t"
}

# The number of bands of dark rows (lines of text or drawing) in a picture of
# the window, saved as NAME.png.
picture() {
    local id=$1 png="$work/$2.png"
    timeout 20 import -window "$id" "$png" || fail "no picture of window $id"
    # one column per row: the row's darkest pixel; a band is a run of dark rows
    convert "$png" -colorspace gray -threshold 50% -negate -scale '1x!' -threshold 0 \
        -depth 8 gray:- | od -An -v -tu1 |
        awk '{for (i = 1; i <= NF; i++) {d = $i > 0; if (d && !p) b++; p = d}} END {print b+0}'
}
darkness() {
    convert "$work/$1.png" -colorspace gray -threshold 50% -negate -format '%[fx:mean*w*h]' info:
}

# Presses a key whose effect is seen in the title; pressed again if a first
# press was lost (these keys only choose a view, so a second one is harmless).
view_key() {
    local key=$1 want=$2
    for _ in 1 2 3; do
        keys "$main" "$key"
        for _ in $(seq 50); do
            [ "$(title)" = "$want" ] && return 0
            sleep 0.2
        done
    done
    fail "key $key: title '$(title)', expected '$want'"
}

# Exits by Alt+X ("e&xit") and waits for the program to end with status 0.
exits() {
    keys "$main" alt+x
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" = 0 ] || fail "exit code $status"
}

# ---- the run ---------------------------------------------------------------

(cd "$files" && exec wine "$exe") </dev/null >"$work/exe.log" 2>&1 &
pid=$!

main=$(xwindow ZEMBRAKO)
title_is ZEMBRAKO
seen=$(windows ZEMBRAKO)
# maximised, at -4,-4 as its procedure asks
grep -q '^W ZEMBRAKO|1|-4,-4|' <<<"$seen" || fail "the main window is not maximised at -4,-4: $seen"
# wine hands the class's icon to the window manager
timeout 10 xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 icon"
focus "$main"
sleep 0.5
bands=$(picture "$main" help)
# the menu bar and the lines of help, some of them wrapped
[ "$bands" -ge 23 ] || fail "help screen shows $bands lines"

# Read: Alt+R is the menu entry "&read an OBJ mesh file".
keys "$main" alt+r
dialog "file to read mesh from?" "$in"
shown=$(lc "$in")
box "$shown" 1 "This object has other parts as well as a head :: I assume that it is a model" 1 Return
box "$shown" 2 "This model seems to have a Poser Business Man's head" 1 Return
title_is "ZEMBRAKO: $shown: head  is Business type: shown with its own head vertexes"
sleep 0.5
picture "$main" own >/dev/null
[ "$(darkness own)" != 0 ] || fail "no wireframe drawn"

# Keys B and N: the head at the Business, then at the Nude positions; the
# head is in Business order, so the Nude picture has crooked lines.
view_key b "ZEMBRAKO: $shown: head  is Business type: shown with Business Man's head vertexes"
sleep 0.5
picture "$main" business >/dev/null
view_key n "ZEMBRAKO: $shown: head  is Business type: shown with Nude Man's head vertexes"
sleep 0.5
picture "$main" nude >/dev/null
ae=$(compare -metric AE "$work/business.png" "$work/nude.png" null: 2>&1 || true)
[ "${ae%% *}" != 0 ] || fail "Business and Nude pictures are the same"

# Output in Nude order: Alt+O opens "&output .OBJ file", N its Nude entry.
keys "$main" alt+o n
out='C:\zembrako-e2e\Out-Nude.obj'
dialog "file to write mesh to?" "$out"
# the file written is the one shown, in the order written
title_is "ZEMBRAKO: $(lc "$out"): head  is Nude type: shown with Nude Man's head vertexes"
cmp "$work/expected-nude.obj" "$files/Out-Nude.obj" || fail "Nude output differs from the Linux one"

# Output in Business order, from the Nude file now shown: the model as loaded.
keys "$main" alt+o b
out='C:\zembrako-e2e\out-business.obj'
dialog "file to write mesh to?" "$out"
title_is "ZEMBRAKO: $(lc "$out"): head  is Business type: shown with Nude Man's head vertexes"
cmp "$work/expected-business.obj" "$files/out-business.obj" ||
    fail "Business output differs from the Linux one"

# A bad file: the box naming the bad line, then the bad-mesh box; then the
# window shows the file that was open, as it was.
printf 'v 1 2\r\nf 1 1 1\r\n' >"$files/bad.obj"
keys "$main" alt+r
dialog "file to read mesh from?" 'C:\zembrako-e2e\bad.obj'
box "line 1 is bad: <3 args" 2 "v 1 2" 1 Return
box "bad mesh, or this file ain't a mesh file" 1 'c:\zembrako-e2e\bad.obj' 1 Return
title_is "ZEMBRAKO: $(lc "$out"): head  is Business type: shown with Nude Man's head vertexes"
sleep 0.5
bands=$(picture "$main" bad)
[ "$bands" -gt 1 ] || fail "after a bad file the window no longer shows the file that was open"

exits

# ---- a file given as the argument, as when dropped on zembrako.exe ------------

# Started elsewhere: the save dialog starts in the given file's folder, so a
# bare name lands there.
(cd "$work" && exec wine "$exe" "$in") </dev/null >"$work/exe-arg.log" 2>&1 &
pid=$!
box "$shown" 1 "This object has other parts as well as a head :: I assume that it is a model" 1 Return
box "$shown" 2 "This model seems to have a Poser Business Man's head" 1 Return
title_is "ZEMBRAKO: $shown: head  is Business type: shown with its own head vertexes"
main=$(xwindow "ZEMBRAKO: $shown: head  is Business type: shown with its own head vertexes")
keys "$main" alt+o n
dialog "file to write mesh to?" "From-Start.obj"
title_is "ZEMBRAKO: $(lc 'C:\zembrako-e2e\From-Start.obj'): head  is Nude type: shown with its own head vertexes"
cmp "$work/expected-nude.obj" "$files/From-Start.obj" || fail "the output by a bare name is not in the model's folder"
exits
echo "e2e passed"
