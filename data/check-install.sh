#!/usr/bin/env bash
# Installs a build tree into a scratch prefix and checks what a desktop needs
# from it: the program, a menu entry that validates and points at the program
# and its icon, icons of the right sizes showing a real picture, a manual page
# that renders cleanly, and a Debian package whose dependencies name SFML.
#
# usage: check-install.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: check-install.sh BUILD_DIR}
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

# The manual page: renders without a warning and has a NAME line for whatis.
page=$prefix/share/man/man6/ombrix.6
if [ -f "$page" ]; then
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] && pass "groff -man -ww is silent" || fail "groff: $warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/man.txt")
  [ -z "$warnings" ] && pass "man -l is silent" || fail "man -l: $warnings"
  grep -q '^OMBRIX(6)' "$work/man.txt" && pass "man -l renders OMBRIX(6)" || fail "man -l rendered no OMBRIX(6) header"
  whatis=$(lexgrog "$page" 2>&1)
  case $whatis in
    *'"ombrix - '?*'"') pass "NAME line: $whatis" ;;
    *) fail "NAME line unreadable for whatis: $whatis" ;;
  esac
else
  fail "share/man/man6/ombrix.6 missing"
fi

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
page=$prefix/share/man/man6/ombrix-saver.6
if [ -f "$page" ]; then
  warnings=$(groff -man -ww -z "$page" 2>&1; MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] && pass "ombrix-saver.6 renders silently" || fail "ombrix-saver.6: $warnings"
  case $(lexgrog "$page" 2>&1) in
    *'"ombrix-saver - '?*'"') pass "ombrix-saver.6 has a NAME line" ;;
    *) fail "ombrix-saver.6 NAME line unreadable for whatis" ;;
  esac
else
  fail "share/man/man6/ombrix-saver.6 missing"
fi

# The Debian package: same files, dependencies computed from the binary.
if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
  if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    case $depends in
      *libsfml-graphics*) pass "Depends: $depends" ;;
      *) fail "Depends '$depends' names no SFML library" ;;
    esac
    contents=$(dpkg-deb -c "$deb")
    for f in ./usr/bin/ombrix ./usr/share/applications/ombrix.desktop \
             ./usr/share/icons/hicolor/scalable/apps/ombrix.svg ./usr/share/man/man6/ombrix.6 \
             ./usr/libexec/xscreensaver/ombrix-saver ./usr/share/xscreensaver/config/ombrix-saver.xml \
             ./usr/share/man/man6/ombrix-saver.6; do
      grep -q " $f\$" <<<"$contents" && pass "package has $f" || fail "package lacks $f"
    done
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
