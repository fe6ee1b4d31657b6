#!/usr/bin/env bash
# Checks a Windows cross build and the zip made from it: a 64-bit GUI
# executable that needs no DLL beyond Windows' own and says what it is, and a
# zip holding exactly that executable and the note for Windows users.
#
# usage: check-package.sh WINDOWS_BUILD_DIR
set -uo pipefail

build=$(cd "${1:?usage: check-package.sh WINDOWS_BUILD_DIR}" && pwd)
exe=$build/ombrix.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The DLLs every Windows installation has, which a static build may import.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll "

if ! x86_64-w64-mingw32-objdump -p "$exe" >"$work/headers" 2>&1; then
  cat "$work/headers"
  echo "FAIL: objdump cannot read $exe"
  exit 1
fi
grep -Eq '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' "$work/headers" && pass "PE32+" || fail "not PE32+: $(grep ^Magic "$work/headers")"
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' "$work/headers" &&
  pass "subsystem Windows GUI" || fail "subsystem: $(grep ^Subsystem "$work/headers")"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers" | tr 'A-Z' 'a-z')
[ -n "$dlls" ] || fail "no DLL Name lines: imports unreadable"
for dll in $dlls; do
  case $system_dlls in
    *" $dll "*) pass "imports $dll" ;;
    *) fail "imports $dll, which Windows does not have" ;;
  esac
done

# The version information, as Explorer shows it in the file's properties.
strings -el "$exe" >"$work/strings"
after() { grep -A1 -x "$1" "$work/strings" | sed -n 2p; }
for want in "ProductName=Ombrix Set" "ProductVersion=$version" "FileVersion=$version"; do
  have=$(after "${want%%=*}")
  [ "$have" = "${want#*=}" ] && pass "$want" || fail "want $want, have '$have'"
done
case $(after FileDescription) in
  Ombrix\ Set*) pass "FileDescription=$(after FileDescription)" ;;
  *) fail "FileDescription '$(after FileDescription)'" ;;
esac

# The icon Explorer shows: every picture of the icon file drawn by the model
# (16 to 256 pixels) is carried, unchanged, in the executable's resources.
if python3 - "$build/windows/ombrix.ico" "$exe" <<'PY'; then pass "carries the icon's pictures"; else fail "does not carry the icon"; fi
import struct, sys
ico, exe = (open(path, "rb").read() for path in sys.argv[1:])
reserved, kind, count = struct.unpack_from("<HHH", ico)
if kind != 1 or count == 0:
    sys.exit("not an icon file")
for n in range(count):
    width, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * n)
    if ico[offset:offset + length] not in exe:
        sys.exit(f"the {width or 256}-pixel picture is not in the executable")
PY

# The zip: one folder with the executable, as tested, and the note.
folder=ombrix-$version-win64
zip=$build/$folder.zip
if ! [ -f "$zip" ] || ! (cd "$work" && cmake -E tar xf "$zip"); then
  fail "no readable $zip"
else
  listing=$(cd "$work" && find "$folder" -type f | sort | tr '\n' ' ')
  [ "$listing" = "$folder/README.txt $folder/ombrix.exe " ] && pass "zip holds $listing" || fail "zip holds '$listing'"
fi
if [ -f "$work/$folder/ombrix.exe" ] && [ -f "$work/$folder/README.txt" ]; then
  cmp -s "$exe" "$work/$folder/ombrix.exe" && pass "the zip's ombrix.exe is the built one" ||
    fail "the zip's ombrix.exe differs from $exe"
  note=$work/$folder/README.txt
  [ "$(grep -c $'\r$' "$note")" = "$(wc -l <"$note")" ] && pass "README.txt has Windows line ends" ||
    fail "README.txt has lines without CR"
  for word in "Ombrix Set $version" Escape OpenGL GLSL; do
    grep -q "$word" "$note" && pass "README.txt mentions $word" || fail "README.txt does not mention $word"
  done
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
