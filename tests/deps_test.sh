#!/bin/sh
# scripts/deps.sh run by a user who is not root, on a machine without sudo,
# with packages missing: it must name them and the command that installs them,
# and fail, instead of dying on "sudo: command not found".
set -eu
deps=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A PATH with only what the script needs, no sudo and no apt-get: a user
# with uid 1000 on a machine where no package is installed.
mkdir "$dir/bin"
ln -s "$(command -v bash)" "$(command -v grep)" "$dir/bin/"
printf '#!/bin/sh\necho 1000\n' >"$dir/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$dir/bin/dpkg-query"
chmod +x "$dir/bin/id" "$dir/bin/dpkg-query"

status=0
PATH=$dir/bin "$deps" >"$dir/out" 2>&1 || status=$?
cat "$dir/out"
failed=0
[ "$status" -ne 0 ] || { echo "FAIL: exit status 0 with packages missing and no way to install them"; failed=1; }
grep -q 'libsfml-dev' "$dir/out" || { echo "FAIL: the missing packages are not named"; failed=1; }
grep -q 'apt-get install --no-install-recommends .*libsfml-dev' "$dir/out" ||
  { echo "FAIL: no command to install them"; failed=1; }
if grep -q 'not found' "$dir/out"; then
  echo "FAIL: it tried to run a command that is not there"
  failed=1
fi
exit "$failed"
