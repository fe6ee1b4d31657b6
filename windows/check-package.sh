#!/usr/bin/env bash
# Checks a Windows cross build and the zip made from it: the program and the
# screensaver, 64-bit GUI executables that need no DLL beyond Windows' own,
# say what they are and declare DPI awareness, and a zip holding exactly those
# and the note for Windows users.
#
# usage: check-package.sh WINDOWS_BUILD_DIR
set -uo pipefail

build=$(cd "${1:?usage: check-package.sh WINDOWS_BUILD_DIR}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The DLLs every Windows installation has, which a static build may import.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll "

# check_program FILE DESCRIPTION: FILE is PE32+, a GUI program importing only
# Windows' own DLLs, with its version information (the description matching
# the pattern DESCRIPTION), the icon and the manifest.
check_program() {
  local exe=$build/$1 name=$1 dll dlls want have
  if ! x86_64-w64-mingw32-objdump -p "$exe" >"$work/headers" 2>&1; then
    cat "$work/headers"
    fail "objdump cannot read $exe"
    return
  fi
  grep -Eq '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' "$work/headers" && pass "$name: PE32+" ||
    fail "$name: not PE32+: $(grep ^Magic "$work/headers")"
  grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' "$work/headers" &&
    pass "$name: subsystem Windows GUI" || fail "$name: subsystem: $(grep ^Subsystem "$work/headers")"
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers" | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || fail "$name: no DLL Name lines: imports unreadable"
  for dll in $dlls; do
    case $system_dlls in
      *" $dll "*) pass "$name: imports $dll" ;;
      *) fail "$name: imports $dll, which Windows does not have" ;;
    esac
  done

  # The version information, as Explorer shows it in the file's properties.
  strings -el "$exe" >"$work/strings"
  for want in "ProductName=Ombrix Set" "ProductVersion=$version" "FileVersion=$version" "OriginalFilename=$name"; do
    have=$(after "${want%%=*}")
    [ "$have" = "${want#*=}" ] && pass "$name: $want" || fail "$name: want $want, have '$have'"
  done
  # shellcheck disable=SC2254
  case $(after FileDescription) in
    $2) pass "$name: FileDescription=$(after FileDescription)" ;;
    *) fail "$name: FileDescription '$(after FileDescription)'" ;;
  esac

  # The icon Explorer shows: every picture of the icon file drawn by the model
  # (16 to 256 pixels) is carried, unchanged, in the executable's resources.
  if python3 - "$build/windows/ombrix.ico" "$exe" <<'PY'; then pass "$name: carries the icon's pictures"; else fail "$name: does not carry the icon"; fi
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

  # The application manifest Windows reads at the process's start (resource
  # type 24, id 1): well-formed XML declaring per-monitor DPI awareness both
  # ways, and Windows 10 among the supported systems.
  if python3 - "$exe" <<'PY'; then pass "$name: manifest declares per-monitor DPI awareness"; else fail "$name: no manifest declaring per-monitor DPI awareness"; fi
import struct, sys
import xml.etree.ElementTree as ET
pe = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", pe, 0x3C)[0] + 4
sections, optional_size = struct.unpack_from("<H", pe, header + 2)[0], struct.unpack_from("<H", pe, header + 16)[0]
optional = header + 20
resources_rva = struct.unpack_from("<I", pe, optional + 112 + 2 * 8)[0]
def offset(rva):
    for n in range(sections):
        size, address, _, raw = struct.unpack_from("<IIII", pe, optional + optional_size + 40 * n + 8)
        if address <= rva < address + size:
            return rva - address + raw
    sys.exit(f"address {rva:#x} in no section")
base = offset(resources_rva)
def entry(directory, wanted):
    named, ids = struct.unpack_from("<HH", pe, directory + 12)
    for n in range(named + ids):
        key, target = struct.unpack_from("<II", pe, directory + 16 + 8 * n)
        if wanted is None or key == wanted:
            return base + (target & 0x7FFFFFFF)
    sys.exit(f"no resource {wanted}")
data = entry(entry(entry(base, 24), 1), None)
rva, size = struct.unpack_from("<II", pe, data)
manifest = ET.fromstring(pe[offset(rva):offset(rva) + size])
asm = "{urn:schemas-microsoft-com:asm.v1}"
settings = "{urn:schemas-microsoft-com:asm.v3}application/{urn:schemas-microsoft-com:asm.v3}windowsSettings/"
want = {
    settings + "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware": "true/pm",
    settings + "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness": "PerMonitorV2, PerMonitor",
}
if manifest.tag != asm + "assembly":
    sys.exit(f"root element {manifest.tag}")
for path, text in want.items():
    found = manifest.find(path)
    if found is None or found.text.strip() != text:
        sys.exit(f"{path}: {None if found is None else found.text}")
windows10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
if windows10 not in [e.get("Id") for e in manifest.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]:
    sys.exit("Windows 10 is not among the supported systems")
PY
}
after() { grep -A1 -x "$1" "$work/strings" | sed -n 2p; }

check_program ombrix.exe 'Ombrix Set*'
check_program ombrix.scr 'Ombrix Set screensaver'
# The screensaver's name in the Screen Saver Settings dialog's list: string 1
# of its string table, stored as a count of UTF-16 units and the units.
python3 - "$build/ombrix.scr" <<'PY' && pass "ombrix.scr: named Ombrix Set in its string table" || fail "ombrix.scr: no string Ombrix Set in a string table"
import sys
name = "Ombrix Set"
sys.exit(len(name).to_bytes(2, "little") + name.encode("utf-16-le") not in open(sys.argv[1], "rb").read())
PY

# The zip: one folder with the executables, as tested, and the note.
folder=ombrix-$version-win64
zip=$build/$folder.zip
if ! [ -f "$zip" ] || ! (cd "$work" && cmake -E tar xf "$zip"); then
  fail "no readable $zip"
else
  listing=$(cd "$work" && find "$folder" -type f | sort | tr '\n' ' ')
  [ "$listing" = "$folder/README.txt $folder/ombrix.exe $folder/ombrix.scr " ] && pass "zip holds $listing" ||
    fail "zip holds '$listing'"
fi
for exe in ombrix.exe ombrix.scr; do
  [ -f "$work/$folder/$exe" ] || continue
  cmp -s "$build/$exe" "$work/$folder/$exe" && pass "the zip's $exe is the built one" ||
    fail "the zip's $exe differs from $build/$exe"
done
note=$work/$folder/README.txt
if [ -f "$note" ]; then
  [ "$(grep -c $'\r$' "$note")" = "$(wc -l <"$note")" ] && pass "README.txt has Windows line ends" ||
    fail "README.txt has lines without CR"
  for word in "Ombrix Set $version" Escape OpenGL GLSL ombrix.scr Install "Windows folder"; do
    grep -q "$word" "$note" && pass "README.txt mentions $word" || fail "README.txt does not mention $word"
  done
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
