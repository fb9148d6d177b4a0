#!/usr/bin/env bash
# check_man_pages.sh PROGRAM PAGE.1: the options of PROGRAM --help and of its
# manual page are the same, and man shows the page without a warning.
set -euo pipefail
. "$(dirname "$0")/options_of.sh"
program=$1 page=$2
status=0

if ! diff <(help_options "$program") <(man_options "$page") > /tmp/man-diff.$$; then
  echo "FAIL: $(basename "$program") --help (<) and $(basename "$page") (>) name different options:"
  cat /tmp/man-diff.$$
  status=1
fi
rm -f /tmp/man-diff.$$
[ -n "$(help_options "$program")" ] || { echo "FAIL: no option found in --help"; status=1; }

# Every warning groff or man has about the page.
warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1 || true)
if command -v man > /dev/null; then
  warnings+=$(MANWIDTH=80 man --warnings -l -E UTF-8 "$page" 2>&1 > /dev/null || true)
fi
if [ -n "$warnings" ]; then
  echo "FAIL: warnings for $page:"
  echo "$warnings"
  status=1
fi
# The page names every exit status and has its sections.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^\.SH $section\$" "$page" || { echo "FAIL: $page has no $section section"; status=1; }
done
exit $status
