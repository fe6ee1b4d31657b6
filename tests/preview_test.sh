#!/bin/sh
# scripts/preview.sh on a small virtual screen: the contact sheet and the
# animation it writes must each show the fractal in colour and more than one
# moment of it, not only the nearly uniform grey of the first seconds.
set -eu
preview=$1
program=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

OMBRIX_PREVIEW_SCREEN=320x180 OMBRIX_PREVIEW_MOMENTS="1 9" "$preview" "$program" "$dir/preview" >"$dir/printed"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# Each printed with what it is.
for f in "contact sheet:$dir/preview.png" "animated:$dir/preview.webp"; do
  what=${f%%:*} f=${f#*:}
  [ -s "$f" ] || fail "$f was not written"
  grep -F "$what" "$dir/printed" | grep -qF ": $f" || fail "$f was not printed as the $what"
done
[ "$failed" -eq 0 ] || exit 1

# judge WHAT IMAGE OPTIONS...: the pictures that IMAGE read with OPTIONS
# makes. One is in colour where more than a tenth of its pixels have an HSL
# saturation above 25%: at most 1% do on the grey opening, 30% to 70% after.
judge() {
  what=$1
  shift
  convert "$@" -format '%#\n' info: >"$dir/signatures"
  convert "$@" -colorspace HSL -channel G -separate -threshold 25% -format '%[fx:mean]\n' info: >"$dir/saturated"
  pictures=$(wc -l <"$dir/signatures")
  distinct=$(sort -u "$dir/signatures" | wc -l)
  coloured=$(awk '$1 > 0.1 { n++ } END { print n + 0 }' "$dir/saturated")
  echo "$what: $pictures pictures, $distinct distinct, $coloured in colour"
  [ "$distinct" -gt 1 ] || fail "the $what shows a single picture"
  [ "$coloured" -gt 0 ] || fail "the $what shows no colour"
}
judge "contact sheet" "$dir/preview.png" -crop 2x1@ +repage
judge animation "$dir/preview.webp" -coalesce
exit "$failed"
