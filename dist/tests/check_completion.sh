#!/usr/bin/env bash
# check_completion.sh COMPLETION_DIR PROGRAM...: the bash completion of each
# program offers every option of its --help, and completes option values and
# file names as a user expects.
set -uo pipefail
. "$(dirname "$0")/options_of.sh"
dir=$1
shift
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The words bash would offer for the command line $1 (the cursor at its end).
complete_line() {
  local line=$1
  read -ra COMP_WORDS <<< "$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local got
  got=$(complete_line "$1")
  [ "$got" = "$2" ] || fail "completing '$1': got '$got', expected '$2'"
}

for program in "$@"; do
  name=$(basename "$program")
  # shellcheck disable=SC1090
  . "$dir/$name" || fail "cannot load $dir/$name"
  offered=$(complete_line "$name -" | tr ' ' '\n')
  for option in $(help_options "$program"); do
    grep -qxF -- "$option" <<< "$offered" || fail "$name: --help has $option, the completion does not offer it"
  done
done

# Values and files, in a folder of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir lib
touch main.zub game.zubproj notes.txt hello.89z hello.9xz hello.map shot.png

if declare -F _zubc > /dev/null; then
  expect "zubc " "game.zubproj lib main.zub"
  expect "zubc --no" "--no-ti89 --no-ti92p"
  expect "zubc -o " "lib"
  expect "zubc --name " ""
  expect "zubc -- -" ""
  expect "zubc -S h" "hello.89z hello.9xz hello.map"
fi
if declare -F _zubsim > /dev/null; then
  expect "zubsim " "hello.89z hello.9xz lib"
  expect "zubsim hello.89z --model " "89 92p"
  expect "zubsim hello.89z --hw " "1 2"
  expect "zubsim hello.89z --screen " "lib shot.png"
  expect "zubsim hello.89z --map " "hello.map lib"
  expect "zubsim hello.89z --max-t" "--max-trace-lines --max-transcript"
  expect "zubsim hello.89z --keys " ""
fi
if declare -F _zubsend > /dev/null; then
  expect "zubsend " "hello.89z hello.9xz lib"
  expect "zubsend --cable s" "silverlink"
  expect "zubsend --port " "1 2 3 4"
  expect "zubsend --screen " "lib shot.png"
  expect "zubsend -- -" ""
fi
exit $status
