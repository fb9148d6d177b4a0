#!/usr/bin/env bash
# check_desktop_files.sh DESKTOP METAINFO MIME_XML: the desktop entry and the
# AppStream metadata pass their validators, and the file types, put in a MIME
# database of their own, map *.zub and *.zubproj with their parents and
# icons. Exit status 77 (skipped) when a validator is not installed.
set -uo pipefail
desktop=$1 metainfo=$2 mime=$3
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
for tool in desktop-file-validate appstreamcli update-mime-database; do
  command -v $tool > /dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $out"

db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
mkdir -p "$db/mime/packages"
cp "$mime" "$db/mime/packages/"
XDG_DATA_DIRS=$db XDG_DATA_HOME=$db update-mime-database "$db/mime" 2> "$db/errors" || fail "update-mime-database: $(cat "$db/errors")"
[ ! -s "$db/errors" ] || fail "update-mime-database: $(cat "$db/errors")"
for line in "text/x-zub-basic:\*.zub" "application/x-zub-project:\*.zubproj"; do
  grep -q ":$line\$" "$db/mime/globs2" || fail "no glob $line in the MIME database"
done
grep -qx "text/x-zub-basic text/plain" "$db/mime/subclasses" || fail "text/x-zub-basic is not a text/plain"
grep -qx "application/x-zub-project application/toml" "$db/mime/subclasses" ||
  fail "application/x-zub-project is not a application/toml"
grep -qx "text/x-zub-basic:text-x-zub-basic" "$db/mime/icons" || fail "text/x-zub-basic has no icon"
grep -qx "application/x-zub-project:application-x-zub-project" "$db/mime/icons" ||
  fail "application/x-zub-project has no icon"
# The desktop entry opens both types.
grep -q '^MimeType=.*text/x-zub-basic;' "$desktop" || fail "the desktop entry does not open .zub"
grep -q '^MimeType=.*application/x-zub-project;' "$desktop" || fail "the desktop entry does not open .zubproj"
exit $status
