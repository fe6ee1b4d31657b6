#!/usr/bin/env bash
# Installs a build tree into a scratch prefix and checks what a desktop needs
# from it: the program, a menu entry that validates and points at the program
# and its icon, icons of the right sizes showing a real picture, compressed
# manual pages that render cleanly, software-centre metainfo that AppStream
# validates, the licence and the changelog, and a Debian package whose
# dependencies name SFML, which carries all that and passes lintian without
# an error or a warning.
#
# usage: check-install.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: check-install.sh BUILD_DIR}
source=$(dirname "$0")/..
work=$(mktemp -d)
prefix=$work/prefix

# Installing, and packaging, rewrite the build tree's install_manifest.txt,
# which a user may be keeping to uninstall a real installation: put it back.
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest"
restore() {
  if [ -f "$work/manifest" ]; then
    cp -p "$work/manifest" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$work"
}
trap restore EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# The program.
program=$prefix/bin/ombrix
if [ -f "$program" ] && [ -x "$program" ]; then
  pass "bin/ombrix is executable"
else
  fail "bin/ombrix missing or not executable"
fi

# The menu entry: valid without a single message, with the keys a menu needs.
entry=$prefix/share/applications/ombrix.desktop
if [ -f "$entry" ]; then
  out=$(desktop-file-validate "$entry" 2>&1)
  if [ $? -eq 0 ] && [ -z "$out" ]; then
    pass "desktop-file-validate is silent"
  else
    fail "desktop-file-validate: ${out:-non-zero exit}"
  fi
  value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
  for want in "Type=Application" "Name=Ombrix Set" "Terminal=false"; do
    [ "$(value "${want%%=*}")" = "${want#*=}" ] && pass "$want" || fail "want $want, have '$(value "${want%%=*}")'"
  done
  exec_cmd=$(value Exec)
  exec_cmd=${exec_cmd%% *}
  if [ -n "$exec_cmd" ] && [ -x "$prefix/bin/$exec_cmd" ]; then
    pass "Exec=$exec_cmd is the installed program"
  else
    fail "Exec '$exec_cmd' names no program in bin/"
  fi
  categories=";$(value Categories)"
  case $categories in *";Graphics;"*) pass "Categories has Graphics" ;; *) fail "Categories '$categories' lacks Graphics" ;; esac
  case $categories in *";Screensaver;"*) fail "Categories has the reserved Screensaver" ;; esac
  icon=$(value Icon)
  case $icon in
    "" | */* | *.png | *.svg | *.xpm) fail "Icon '$icon' must be a bare name" ;;
    *) pass "Icon=$icon is a theme name" ;;
  esac
else
  fail "share/applications/ombrix.desktop missing"
  icon=ombrix
fi

# The icons the entry names: a well-formed scalable SVG and PNGs whose pixel
# size matches their directory, showing a picture rather than a flat field.
hicolor=$prefix/share/icons/hicolor
svg=$hicolor/scalable/apps/$icon.svg
if [ -f "$svg" ] && xmllint --noout "$svg" 2>"$work/svg.err" &&
   [ "$(xmllint --xpath 'local-name(/*)' "$svg" 2>/dev/null)" = svg ]; then
  pass "scalable/apps/$icon.svg is an SVG document"
else
  fail "scalable/apps/$icon.svg missing or not an SVG document: $(cat "$work/svg.err" 2>/dev/null)"
fi
pngs=0
for png in "$hicolor"/*x*/apps/"$icon".png; do
  [ -e "$png" ] || continue
  pngs=$((pngs + 1))
  dir=$(basename "$(dirname "$(dirname "$png")")")
  size=$(identify -format '%wx%h' "$png" 2>/dev/null)
  if [ "$(file -b --mime-type "$png")" != image/png ] || [ "$size" != "$dir" ]; then
    fail "$dir/apps/$icon.png is not a $dir PNG (${size:-unreadable})"
    continue
  fi
  # A drawn fractal gives most pixels a colour of their own; a flat or
  # nearly flat image (a blank frame, a moment with nothing on screen) does not.
  colours=$(identify -format '%k' "$png")
  pixels=$(( ${dir%x*} * ${dir#*x} ))
  if [ "$colours" -ge $((pixels / 4)) ]; then
    pass "$dir/apps/$icon.png ($colours colours)"
  else
    fail "$dir/apps/$icon.png has only $colours colours in $pixels pixels"
  fi
done
[ -f "$hicolor/48x48/apps/$icon.png" ] || fail "no 48x48 PNG icon, the size every theme falls back to"
[ "$pngs" -gt 0 ] || fail "no PNG icons under share/icons/hicolor"

# The manual pages: compressed, as Debian wants them, rendering without a
# warning, each with a NAME line for whatis.
pages=0
for page in "$prefix"/share/man/man*/*; do
  [ -e "$page" ] || continue
  pages=$((pages + 1))
  name=$(basename "$page")
  case $name in
    *.gz) pass "$name is compressed" ;;
    *) fail "$name is not compressed"; continue ;;
  esac
  name=${name%.gz}
  header="$(tr a-z A-Z <<<"${name%.*}")(${name##*.})"
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] && pass "groff -man -ww is silent on $name" || fail "groff on $name: $warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/man.txt")
  [ -z "$warnings" ] && pass "man -l is silent on $name" || fail "man -l $name: $warnings"
  grep -qF "$header" <(head -n 1 "$work/man.txt") && pass "man -l renders $header" || fail "man -l rendered no $header header"
  whatis=$(lexgrog "$page" 2>&1)
  case $whatis in
    *'"'"${name%.*}"' - '?*'"') pass "NAME line: $whatis" ;;
    *) fail "NAME line unreadable for whatis: $whatis" ;;
  esac
done
[ -f "$prefix/share/man/man6/ombrix.6.gz" ] || fail "share/man/man6/ombrix.6.gz missing"
[ -f "$prefix/share/man/man1/ombrix-idle.1.gz" ] || fail "share/man/man1/ombrix-idle.1.gz missing"
[ -x "$prefix/bin/ombrix-idle" ] && pass "bin/ombrix-idle is executable" || fail "bin/ombrix-idle missing or not executable"

# The software-centre metainfo: valid by AppStream's own validator, and,
# with the installed tree, launching the installed menu entry; it, the
# changelog and the project's version name the same release.
#
# The project has no public home yet, so no homepage to name: AppStream 1.0
# and later warn of that (url-homepage-missing, a tag older ones do not know),
# and lintian, which runs that validator, then warns that the metainfo failed
# it (appstream-metadata-validation-failed). Both are taken as known here;
# every other finding of the validator counts, as its own check below.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null)
appstream=()
lintian=()
if dpkg --compare-versions "$(appstreamcli --version | sed -n 's/^AppStream version: //p')" ge 1.0; then
  appstream=(--override=url-homepage-missing=info)
  lintian=(--suppress-tags appstream-metadata-validation-failed)
fi
if [ -n "$metainfo" ]; then
  for file in $metainfo; do
    appstreamcli validate --no-net "${appstream[@]}" "$file" >"$work/appstream.log" 2>&1 &&
      pass "appstreamcli validate $(basename "$file")" || fail "appstreamcli validate: $(cat "$work/appstream.log")"
    release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$file")
    [ "$release" = "$version" ] && pass "metainfo's release $release" || fail "metainfo's latest release '$release', not $version"
  done
  appstreamcli validate-tree --no-net "${appstream[@]}" "$prefix" >"$work/appstream.log" 2>&1 &&
    pass "appstreamcli validate-tree" || fail "appstreamcli validate-tree: $(cat "$work/appstream.log")"
else
  fail "no share/metainfo/*.metainfo.xml"
fi
doc=$prefix/share/doc/ombrix
changelog=$(zcat "$doc/changelog.gz" 2>/dev/null | dpkg-parsechangelog -l - -S Version 2>&1)
[ "$changelog" = "$version" ] && pass "changelog.gz starts at $version" || fail "changelog.gz's latest version '$changelog', not $version"
# The licence: LICENSE, whole, as the copyright file's Zlib licence.
holds_licence() {
  local text
  text=$(awk '/^License: Zlib$/ { on = 1; next } on && /^$/ { exit } on' "$1" | sed 's/^ //; s/^\.$//')
  grep -qxF "Copyright: $(sed -n '1s/^Copyright (c) //p' "$source/LICENSE")" "$1" &&
    [ -n "$text" ] && [ "$text" = "$(sed 1,2d "$source/LICENSE")" ]
}
holds_licence "$doc/copyright" && pass "share/doc/ombrix/copyright holds LICENSE" ||
  fail "share/doc/ombrix/copyright missing or without LICENSE"

# The XScreenSaver display mode: where Debian's XScreenSaver looks for it, its
# description for the settings dialog (named as the program, labelled with the
# program's name, run with --root, and no settings, as it has none), and its
# manual page.
saver=$prefix/libexec/xscreensaver/ombrix-saver
[ -f "$saver" ] && [ -x "$saver" ] && pass "libexec/xscreensaver/ombrix-saver is executable" ||
  fail "libexec/xscreensaver/ombrix-saver missing or not executable"
config=$prefix/share/xscreensaver/config/ombrix-saver.xml
if [ -f "$config" ] && xmllint --noout "$config" 2>"$work/config.err"; then
  xpath() { xmllint --xpath "$1" "$config" 2>/dev/null; }
  [ "$(xpath 'string(/screensaver/@name)')" = ombrix-saver ] && pass "config names ombrix-saver" ||
    fail "config name '$(xpath 'string(/screensaver/@name)')'"
  [ "$(xpath 'string(/screensaver/@_label)')" = "Ombrix Set" ] && pass "config label Ombrix Set" ||
    fail "config label '$(xpath 'string(/screensaver/@_label)')'"
  [ "$(xpath 'string(/screensaver/command/@arg)')" = --root ] && pass "config runs it with --root" ||
    fail "config command '$(xpath 'string(/screensaver/command/@arg)')'"
  settings=$(xpath 'count(/screensaver//*[not(self::command or self::_description)])')
  [ "$settings" = 0 ] && pass "config has no settings" || fail "config has $settings setting elements"
  [ -n "$(xpath 'normalize-space(/screensaver/_description)')" ] && pass "config has a description" ||
    fail "config has no description"
else
  fail "share/xscreensaver/config/ombrix-saver.xml missing or not well-formed: $(cat "$work/config.err" 2>/dev/null)"
fi
[ -f "$prefix/share/man/man6/ombrix-saver.6.gz" ] || fail "share/man/man6/ombrix-saver.6.gz missing"

# The display mode's entry for the screensaver daemons of MATE and Xfce, and
# the helper that starts the program when the desktop is idle: both name what
# they run by its full path under the prefix ROOT/PREFIX installs to.
check_saver_entry() {
  local entry=$1$2/share/applications/screensavers/ombrix-saver.desktop want="$2/libexec/xscreensaver/ombrix-saver"
  local out
  # Only the hint that Screensaver is no main category, which keeps the entry
  # out of the application menus: the screensaver daemons list it by that.
  out=$(desktop-file-validate "$entry" 2>&1)
  [ $? -eq 0 ] && ! grep -v 'hint: value "Screensaver;" .* does not contain a registered main category' <<<"$out" |
    grep -q . && pass "$entry: desktop-file-validate finds nothing wrong" ||
    fail "$entry: desktop-file-validate: ${out:-non-zero exit}"
  for line in "Type=Application" "Name=Ombrix Set" "Exec=$want --root" "TryExec=$want" "Categories=Screensaver;" \
              "OnlyShowIn=MATE;XFCE;"; do
    grep -qxF "$line" "$entry" && pass "$entry: $line" || fail "$entry lacks $line"
  done
  [ -x "$1$want" ] && pass "$want is executable" || fail "$want, the entry's Exec, is not executable"
  local helper=$1$2/libexec/ombrix/ombrix-when-idle
  [ -x "$helper" ] && sh -n "$helper" && grep -q " $2/bin/ombrix\$" "$helper" &&
    pass "$helper starts $2/bin/ombrix" || fail "$helper missing, not a shell script or not starting $2/bin/ombrix"
}
check_saver_entry "" "$prefix"

# The Debian package: same files, dependencies computed from the binary.
if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
  if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    case $depends in
      *libsfml-graphics*) pass "Depends: $depends" ;;
      *) fail "Depends '$depends' names no SFML library" ;;
    esac
    # ombrix-idle's libraries, read off it too.
    for library in libsystemd0 libwayland-client0 libxss1; do
      case $depends in
        *"$library "* | *"$library,"* | *"$library") pass "Depends names $library" ;;
        *) fail "Depends '$depends' lacks $library" ;;
      esac
    done
    contents=$(dpkg-deb -c "$deb")
    for f in ./usr/bin/ombrix ./usr/share/applications/ombrix.desktop ./usr/share/metainfo/${metainfo##*/} \
             ./usr/share/icons/hicolor/scalable/apps/ombrix.svg ./usr/share/man/man6/ombrix.6.gz \
             ./usr/share/doc/ombrix/copyright ./usr/share/doc/ombrix/changelog.gz \
             ./usr/libexec/xscreensaver/ombrix-saver ./usr/share/xscreensaver/config/ombrix-saver.xml \
             ./usr/share/man/man6/ombrix-saver.6.gz ./usr/bin/ombrix-idle ./usr/share/man/man1/ombrix-idle.1.gz; do
      grep -q " $f\$" <<<"$contents" && pass "package has $f" || fail "package lacks $f"
    done
    dpkg-deb -x "$deb" "$work/unpacked"
    holds_licence "$work/unpacked/usr/share/doc/ombrix/copyright" && pass "the package's copyright holds LICENSE" ||
      fail "the package's copyright file is missing or without LICENSE"
    check_saver_entry "$work/unpacked" /usr
    # Debian's own checker: not an error, not a warning.
    tags=$(lintian --fail-on error,warning "${lintian[@]}" "$deb" 2>"$work/lintian.err")
    status=$?
    if [ "$status" -eq 0 ] && ! grep -q '^[EW]: ' <<<"$tags"; then
      pass "lintian: no error or warning"
    else
      fail "lintian (status $status): $tags $(grep -v 'root privileges' "$work/lintian.err")"
    fi
  else
    fail "cpack made no .deb"
  fi
else
  cat "$work/cpack.log"
  fail "cpack -G DEB"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
