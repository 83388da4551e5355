#!/usr/bin/env bash
# Runs two builds of zembrako-cli through the same commands and says where
# they differ: standard output, standard error, exit status and every file
# written. For changes that must not change what a user sees.
#
#   scripts/compare-cli.sh OLD-CLI NEW-CLI [MORE-OBJ-FILES...]
#
# Inputs: the samples, tests/corpus/obj, the Poser fixtures and the other
# head's files, and any OBJ files named after the two programs.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD-CLI NEW-CLI [OBJ...]" >&2; exit 2; }
old=$(realpath "$1") new=$(realpath "$2")
shift 2
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "kept in $work" || trap 'rm -rf "$work"' EXIT

# A morph target that lies out of place, 100 times as large and moved, for
# --align and the placement words.
awk '$1 == "v" { printf "v %.6f %.6f %.6f\n", $2 * 100 + 0.5, $3 * 100 + 3.81, $4 * 100 - 0.25; next } { print }' \
  "$top"/samples/business-morph.obj >"$work/placed-morph.obj"
objs=("$top"/samples/*.obj "$top"/tests/corpus/obj/*.obj "$top"/tests/otherhead/*.obj "$work/placed-morph.obj" "$@")
posers=("$top"/samples/*.cr2 "$top"/morphs/tests/data/*.* "$top"/morphs/tests/data/broken/*)

cases=()
add() { cases+=("$*"); }

for f in "${objs[@]}"; do
  add rewrite "$f" out.obj
  add identify "$f"
  add identify --verbose "$f"
  add identify --verbose --morph-target "$f"
  add convert --to business "$f" out.obj
  add convert --to nude "$f" out.obj
  add convert --to nude --from business "$f" out.obj
  add convert --to business --from nude --morph-target "$f" out.obj
  add convert --to nude --align "$f" out.obj
  for m in v b n; do
    for v in x y z; do add render --mode $m --view $v "$f" out.svg; done
  done
  add render --size 320x200 --morph-target "$f" out.svg
done
add identify "${objs[@]:0:6}"
add convert --to nude --out-dir outs "${objs[@]:0:6}"
add convert --to business --out-dir outs "$top"/samples/business-head.obj "$top"/samples/business-head.obj

for f in "${posers[@]}"; do
  add identify "$f"
  add identify --verbose "$f"
  add convert-morphs --to business "$f" out.cr2
  add convert-morphs --to nude "$f" out.crz
  add convert-morphs --to nude --from business "$f" out.pz2
done
add convert-morphs --to nude --out-dir outs "$top"/samples/*.cr2

other="$top"/tests/otherhead/other-nude-head.obj
add reference
add reference use "$top"/samples/business-head.obj
add reference use "$other"
add reference forget
add identify --reference "$other" "$top"/samples/business-head.obj "$other"
add convert --to business --reference "$other" "$other" out.obj
add render --reference "$other" "$other" out.svg

# The command line's own complaints.
add
add --help
add --version
add nosuch
add identify
add identify --to nude x.obj
add identify --verbose=yes x.obj
add convert "$top"/samples/business-head.obj out.obj
add convert --to sideways "$top"/samples/business-head.obj out.obj
add convert --to nude --to business "$top"/samples/business-head.obj out.obj
add convert --to nude "$top"/samples/business-head.obj
add convert --to nude "$top"/samples/business-head.obj "$top"/samples/business-head.obj
add render --size 0x5 "$top"/samples/business-head.obj out.svg
add render --mode q "$top"/samples/business-head.obj out.svg
add render "$top"/samples/business-head.obj
add convert-morphs "$top"/samples/business-morphs.cr2 out.cr2
add convert-morphs --to nude "$top"/samples/business-head.obj out.cr2
add reference use
add reference twice over
add rewrite -- "$top"/samples/nude-head.obj out.obj
add rewrite /nonexistent/x.obj out.obj
add rewrite "$top"/samples/nude-head.obj /nonexistent/out.obj
add identify "$top"/tests/corpus/obj/nosuch.obj

run() {  # program, case folder, the case's words
  local prog=$1 dir=$2
  shift 2
  mkdir -p "$dir/cfg"
  (cd "$dir" && XDG_CONFIG_HOME="$dir/cfg" HOME="$dir" "$prog" "$@" >stdout 2>stderr; echo $? >status)
}

differ=0
for i in "${!cases[@]}"; do
  read -r -a words <<<"${cases[$i]}"
  # The reference commands share one config folder, in order, as a user's would.
  case ${words[0]:-} in reference) d=ref ;; *) d=$i ;; esac
  run "$old" "$work/old/$d" "${words[@]}"
  run "$new" "$work/new/$d" "${words[@]}"
  if [ "$d" = ref ]; then
    mv "$work/old/ref" "$work/old/$i.ref" 2>/dev/null && cp -r "$work/old/$i.ref" "$work/old/ref"
    mv "$work/new/ref" "$work/new/$i.ref" 2>/dev/null && cp -r "$work/new/$i.ref" "$work/new/ref"
  fi
done
rm -rf "$work/old/ref" "$work/new/ref"
# The kept head's file names its own folder, which differs between the runs.
find "$work/old" "$work/new" -type f \( -name stdout -o -name stderr \) -exec sed -i "s|$work/old|W|g; s|$work/new|W|g" {} +
if ! diff -r "$work/old" "$work/new"; then differ=1; fi
files=$(find "$work/old" -type f | wc -l)
echo "${#cases[@]} cases, $files files compared: $([ $differ = 0 ] && echo identical || echo DIFFERENT)"
exit $differ
