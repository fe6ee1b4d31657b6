#!/usr/bin/env bash
# scripts/deps.sh, which each command calls with its own name to install what
# that command needs.
#
#   deps_test.sh no-sudo SOURCE_DIR
#     run by a user who is not root, on a machine without sudo, with packages
#     missing: it must name the command's missing packages, only those, and
#     the command that installs them, and fail, instead of dying on "sudo:
#     command not found".
#
#   deps_test.sh sets SOURCE_DIR
#     each command's set holds the packages of what the command really uses:
#     the programs its scripts and the test programs start, the packages its
#     CMake configuration looks for, the drivers it loads; and the sets of
#     scripts/run.sh hold nothing else, so none of the test tools.
set -uo pipefail
mode=$1
source=$(cd "$2" && pwd)
deps=$source/scripts/deps.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# A PATH with only what the script needs, no sudo and no apt-get: a user with
# uid 1000 on a machine where only the packages in $dir/installed are.
mkdir "$dir/bin"
ln -s "$(command -v bash)" "$(command -v grep)" "$(command -v cat)" "$dir/bin/"
printf '#!/bin/sh\necho 1000\n' >"$dir/bin/id"
printf '#!/bin/sh\nfor p; do :; done\ngrep -qx "$p" %s/installed && echo "install ok installed"\n' "$dir" >"$dir/bin/dpkg-query"
chmod +x "$dir/bin/id" "$dir/bin/dpkg-query"
: >"$dir/installed"

# deps.sh COMMAND as that user; its output in $dir/out, its status returned.
deps_as_user() {
  local status=0
  PATH=$dir/bin "$deps" "$1" >"$dir/out" 2>&1 || status=$?
  return "$status"
}

# The packages deps.sh names as missing for COMMAND with nothing installed:
# the command's whole set.
set_of() {
  deps_as_user "$1"
  sed -n 's/.*needs Debian packages that are not installed: //p' "$dir/out"
}

commands="run run-headless test windows test-windows test-wine bench debian"

if [ "$mode" = no-sudo ]; then
  for command in $commands; do
    if deps_as_user "$command"; then
      fail "$command: exit status 0 with packages missing and no way to install them"
      continue
    fi
    packages=$(set_of "$command")
    [ -n "$packages" ] && pass "$command: names the missing packages" || { cat "$dir/out"; fail "$command: the missing packages are not named"; }
    grep -qF "apt-get install --no-install-recommends $packages" "$dir/out" &&
      pass "$command: the command that installs them" || fail "$command: no command to install them"
    if grep -q 'not found' "$dir/out"; then
      cat "$dir/out"
      fail "$command: it tried to run a command that is not there"
    fi
  done
  # With all but one of the run command's packages installed, that one alone.
  run_set=$(set_of run)
  tr ' ' '\n' <<<"$run_set" | grep -vx libpng-dev >"$dir/installed"
  deps_as_user run
  grep -q 'not installed: libpng-dev$' "$dir/out" && grep -q 'apt-get install --no-install-recommends libpng-dev$' "$dir/out" &&
    pass "names only what is missing" || { cat "$dir/out"; fail "does not name only the missing libpng-dev"; }
  # Everything installed: nothing to do, nothing said.
  tr ' ' '\n' <<<"$run_set" >"$dir/installed"
  deps_as_user run && [ ! -s "$dir/out" ] && pass "all there: silent, status 0" || { cat "$dir/out"; fail "all there, yet it failed or spoke"; }
  deps_as_user no-such-command && fail "an unknown command is accepted" || pass "an unknown command is refused"
  [ "$failures" -eq 0 ] && echo "all checks passed" || echo "$failures check(s) failed"
  exit $((failures > 0))
fi

# What each command uses, as files on this machine: the scripts it runs, the
# C++ that starts programs, the CMake directories it configures, the
# toolchain file of a cross build, and files loaded at run time.
virtual_screen=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so  # Mesa's software driver, loaded under Xvfb
two_monitors=/usr/lib/xorg/modules/drivers/dummy_drv.so     # Xorg's dummy driver, for two monitors
label_font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf  # the preview's labels
cmake_base=". model data idle"
declare -A scripts cxx cmake_dirs toolchain runtime
scripts[run]="scripts/run.sh"
cmake_dirs[run]=$cmake_base
scripts[run-headless]="scripts/run.sh scripts/preview.sh scripts/virtual-screen.sh"
cmake_dirs[run-headless]=$cmake_base
runtime[run-headless]="$virtual_screen $label_font"
scripts[test]="scripts/test.sh scripts/preview.sh scripts/virtual-screen.sh data/check-install.sh
  $(ls tests/*.sh | grep -v wine-run.sh)"
cxx[test]="$(ls tests/*.cpp tests/support/*.cpp | grep -v windows_test.cpp)"
cmake_dirs[test]="$cmake_base tests tests/support"
runtime[test]="$virtual_screen $two_monitors $label_font"
scripts[windows]="scripts/windows.sh"
cmake_dirs[windows]=$cmake_base
toolchain[windows]=cmake/mingw-w64-x86_64.cmake
scripts[test-windows]="scripts/test-windows.sh scripts/windows.sh tests/wine-run.sh windows/check-package.sh"
cxx[test-windows]="tests/windows_test.cpp tests/support/xserver.cpp tests/support/two_monitors.cpp tests/support/program.cpp
  tests/support/session.cpp"
cmake_dirs[test-windows]="$cmake_base tests tests/support"
toolchain[test-windows]=cmake/mingw-w64-x86_64.cmake
runtime[test-windows]="$virtual_screen $two_monitors"
# The same given a cross build made already: no cross compiler.
scripts[test-wine]="scripts/test-windows.sh tests/wine-run.sh windows/check-package.sh"
cxx[test-wine]=${cxx[test-windows]}
cmake_dirs[test-wine]=${cmake_dirs[test-windows]}
runtime[test-wine]=${runtime[test-windows]}
scripts[bench]="bench/run.sh"
cxx[bench]="bench/*.cpp tests/support/xserver.cpp tests/support/program.cpp"
cmake_dirs[bench]="$cmake_base tests/support bench"
runtime[bench]=$virtual_screen
scripts[debian]="scripts/debian.sh"
# What debootstrap checks the archive with.
runtime[debian]="/usr/bin/gpgv /usr/share/keyrings/debian-archive-keyring.gpg"

# The Debian package of each name that CMake looks for with find_package or
# find_library: a name missing here fails the test until it is added.
declare -A cmake_package=(
  [SFML]=libsfml-dev [PNG]=libpng-dev [GTest]=libgtest-dev
  [X11]=libx11-dev [Xtst]=libxtst-dev [OpenGL]=libgl-dev
  [Xrandr]=libxrandr-dev [Xfixes]=libxfixes-dev
  [systemd]=libsystemd-dev [wayland]=libwayland-dev [Xss]=libxss-dev [pipewire]=libpipewire-0.3-dev
)

cd "$source" || exit 1

# Packages and what they depend on, and which are on every Debian system
# (Essential or required), as installed here.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
  sed -n 's/^ii \t//p' >"$dir/graph"
cut -f1 "$dir/graph" | sort -u >"$dir/present"
dpkg-query -W -f='${Package}\t${Essential}\t${Priority}\n' | awk -F '\t' '$2 == "yes" || $3 == "required" { print $1 }' >"$dir/base"

# Lines "NAME<tab>PACKAGE" for the programs and files named on standard
# input: the package that holds each, where it is installed and not on every
# Debian system anyway.
packages_of() {
  local name path
  while read -r name; do
    case $name in
      /*) path=$name ;;
      *) path=$(PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v "$name" 2>/dev/null) || continue ;;
    esac
    case $path in /*) [ -e "$path" ] && printf '%s\t%s\n' "$name" "$(realpath "$path")" ;; esac
  done >"$dir/paths"
  cut -f2 "$dir/paths" | sort -u | xargs -r dpkg-query -S 2>/dev/null | grep -v '^diversion' |
    sed -E 's/^([^:, ]+)[^ ]* (.*)$/\1\t\2/' >"$dir/owners"
  awk -F '\t' 'FILENAME == ARGV[1] { base[$1] = 1; next }
                FILENAME == ARGV[2] { owner[$2] = $1; next }
                ($2 in owner) && !(owner[$2] in base) { print $1 "\t" owner[$2] }' \
    "$dir/base" "$dir/owners" "$dir/paths"
}

# The programs a shell script runs: the words that start a command (after
# |, ;, &, (, !, exec, if, then, do, while, timeout N, or assignments), but
# not words assigned to, nor here-documents (another language's text); and
# the compiler launchers it gives CMake.
programs_of_script() {
  awk 'skip { if ($0 ~ "^[[:space:]]*" end "$") skip = 0; next }
       { print }
       match($0, /<<-?[[:space:]]*["\047]?[A-Za-z_]+/) {
         end = substr($0, RSTART, RLENGTH); gsub(/[<"\047 -]/, "", end); skip = 1 }' "$1" |
    sed 's/#.*//' |
    grep -oE '(^|[|;&(!]|\b(exec|if|then|do|while|timeout [0-9]+)\s)\s*([A-Za-z_]+=[^ ]*\s+)*[a-zA-Z][a-zA-Z0-9_.+-]*($|[[:space:];|&)])' |
    grep -oE '[a-zA-Z][a-zA-Z0-9_.+-]*[[:space:];|&)]?$' | grep -oE '^[a-zA-Z][a-zA-Z0-9_.+-]*'
  grep -oE '_LAUNCHER=[a-z]+' "$1" | cut -d= -f2
}

# The programs C++ starts: execlp("NAME", a command vector {"NAME", and a
# shell command " NAME -...".
programs_of_cxx() {
  grep -ohE 'execlp\("[^"]+"|std::vector<std::string>\{"[^"]+"|\+ " [a-zA-Z0-9_-]+ -' "$@" |
    grep -oE '[a-zA-Z][a-zA-Z0-9_-]*("| -)$' | grep -oE '^[a-zA-Z0-9_-]+'
}

# What a command uses: the programs its scripts and C++ start, the compiler
# and generator when a script runs cmake, the programs and files its CMake
# configuration finds, the tools of a toolchain file (and git, for a cross
# build's sources fetched from a repository), the files it loads (all
# these as names, one a line), and the packages its
# CMake configuration's find_package and find_library calls name (as
# "package NAME").
uses_of() {
  local command=$1 dir name
  for f in ${scripts[$command]}; do
    programs_of_script "$f"
    grep -q 'cmake -S' "$f" && printf '%s\n' c++ make
  done
  [ -n "${cxx[$command]:-}" ] && programs_of_cxx ${cxx[$command]}
  for dir in ${cmake_dirs[$command]:-}; do
    # The programs and files its CMake configuration finds and runs or reads.
    grep -ohE 'find_program\([A-Za-z0-9_]+ [a-zA-Z0-9_.+-]+' "$dir/CMakeLists.txt" | cut -d' ' -f2
    sed -nE 's/.*find_file\([A-Za-z0-9_]+ ([^ ]+) PATHS ([^ )]+).*/\2\/\1/p' "$dir/CMakeLists.txt"
    for name in $(grep -ohE 'find_(package|library)\([A-Za-z0-9_]+( [A-Za-z0-9_]+)?' "$dir/CMakeLists.txt" |
                    sed -E 's/find_package\(([A-Za-z0-9_]+).*/\1/; s/find_library\([A-Za-z0-9_]+ //'
                  grep -ohE 'find_package\(X11 [^)]*COMPONENTS[A-Za-z0-9_ ]+' "$dir/CMakeLists.txt" | sed 's/.*COMPONENTS//'); do
      echo "package ${cmake_package[$name]:-unknown-cmake-package-$name}"
    done
  done
  if [ -n "${toolchain[$command]:-}" ]; then
    sed -n 's/^set(CMAKE_[A-Z]*_COMPILER \([^ )]*\))/\1/p' "${toolchain[$command]}"
    # A Windows build fetches what it builds from source with git, where no
    # copy of it is at hand.
    grep -q 'GIT_REPOSITORY' CMakeLists.txt && echo git
  fi
  for f in ${runtime[$command]:-}; do echo "$f"; done
}

# Packages and every package they bring in (any installed alternative of a
# dependency, or a package providing it).
closure_of() {
  awk -F '\t' -v roots="$*" '
    { installed[$1] = 1; depends[$1] = depends[$1] ", " $3
      n = split($2, names, /, */)
      for (i = 1; i <= n; i++) { sub(/ .*/, "", names[i]); providers[names[i]] = providers[names[i]] " " $1 } }
    END {
      n = split(roots, queue, " ")
      for (i = 1; i <= n; i++) seen[queue[i]] = 1
      while (n > 0) {
        p = queue[n--]; print p
        m = split(depends[p], deps, /[,|] */)
        for (j = 1; j <= m; j++) {
          name = deps[j]; sub(/[ :(].*/, "", name)
          k = split((name in installed ? name : "") providers[name], found, " ")
          for (l = 1; l <= k; l++) if (!(found[l] in seen)) { seen[found[l]] = 1; queue[++n] = found[l] }
        }
      }
    }' "$dir/graph" | sort -u
}

for command in $commands; do
  uses_of "$command" >"$dir/uses-$command"
done
grep -hv '^package ' "$dir"/uses-* | sort -u | packages_of >"$dir/owned"

for command in $commands; do
  set=$(set_of "$command")
  [ -n "$set" ] || { cat "$dir/out"; fail "$command: no set"; continue; }
  { sed -n 's/^package //p' "$dir/uses-$command"
    awk -F '\t' 'FILENAME == ARGV[1] { owner[$1] = $2; next } $0 in owner { print owner[$0] }' \
      "$dir/owned" "$dir/uses-$command"; } | sort -u >"$dir/uses"
  closure_of $set >"$dir/closure"
  missing=$(grep -vxF -f "$dir/closure" "$dir/uses" | tr '\n' ' ')
  [ -z "$missing" ] && pass "$command's set holds what it uses: $(tr '\n' ' ' <"$dir/uses")" ||
    fail "$command uses what its set ($set) does not bring: $missing"
  # The run command's sets, and those of the Windows build and the
  # benchmark: nothing that the command does not use (the test set also
  # carries the packages of tests on the way).
  [ "$command" = test ] && continue
  for p in $set; do
    # A package not installed here (the Windows tools on a machine that only
    # ran the tests) cannot be judged.
    grep -qxF "$p" "$dir/present" || { echo "skipped: $p, not installed here"; continue; }
    closure_of "$p" | grep -qxF -f "$dir/uses" || fail "$command's set holds $p, which $command does not use"
  done
done
[ "$failures" -eq 0 ] && echo "all checks passed" || echo "$failures check(s) failed"
exit $((failures > 0))
