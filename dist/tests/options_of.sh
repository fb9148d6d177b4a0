# Option names (-x, --long) in a program's --help text and in the OPTIONS
# section of its manual page, one a line, sorted. Sourced by the checks.

# --help: an option line starts with spaces and a dash; its first word, and
# the next when the first ends with a comma ("-h, --help"), name options.
help_options() {
  "$1" --help | sed -nE 's/^ +(-[-A-Za-z0-9]+)(, (-[-A-Za-z0-9]+))?.*/\1 \3/p' |
    tr ' ' '\n' | grep -vx -e '' -e '--' | sort -u
}

# The manual page's source: the tag lines (after .TP) of the OPTIONS section,
# where an option is written \-x or \-\-long.
man_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$1" | sed -n '/^\.TP/{n;p}' |
    grep -oE '(^|[ "])(\\-){1,2}[A-Za-z0-9][-A-Za-z0-9\\]*' | sed -E 's/^[ "]//; s/\\-/-/g' |
    grep -vx -e '--' | sort -u
}
