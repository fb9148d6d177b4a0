#!/usr/bin/env bash
# The link end to end, with no hardware: TiEmu (Debian package tiemu) runs
# PedroM, the free TI-89 operating system it ships, under a private Xvfb and
# HOME, on the virtual "TiEmu" cable; zubsend talks to it.
#
#   send/tests/tiemu_link_test.sh BUILD_DIR
#
# Checks: the errors when no emulator runs and for bad files (before any
# cable is opened); a compiled sample sent and listed with its size; the
# test program sent, started, and its screen read back and compared with
# what zubsim draws (shapes and places; PedroM's font differs); a file for
# the other model; a send while the program runs (busy); a calculator that
# never answers (the emulator stopped). Exit status 0 when all hold.
#
# The TiEmu cable's pipes have fixed paths (/tmp/.vlc_*): runs on one
# machine take turns through a lock file. PedroM's image is converted once
# into BUILD_DIR/tiemu/ (Debian 12's libtifiles needs the zub_tibfix shim
# for that).
set -uo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ZUBSEND=$BUILD/zubsend
TIB=/usr/share/tiemu/pedrom/pedrom89.tib

for tool in tiemu Xvfb; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[ -f "$TIB" ] || { echo "FAIL: $TIB is missing (package tiemu)"; exit 1; }

exec 9>/tmp/zub-tiemu-link.lock
flock -w 900 9 || { echo "FAIL: another TiEmu link test holds /tmp/zub-tiemu-link.lock"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zub-link.XXXXXX")
XPID= TPID=
cleanup() {
  [ -n "$TPID" ] && { kill -CONT "$TPID"; kill "$TPID"; wait "$TPID"; } 2>/dev/null
  [ -n "$XPID" ] && { kill "$XPID"; wait "$XPID"; } 2>/dev/null
  if [ "${KEEP:-0}" = 1 ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$WORK/config   # zubsend's remembered cable
failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# expect STATUS TEXT -- COMMAND...: the exit status and a text its output holds.
expect() {
  local want=$1 text=$2; shift 3
  local out status
  out=$("$@" 2>&1); status=$?
  if [ "$status" != "$want" ]; then fail "$* -> exit $status, want $want: $out"; return 1; fi
  if [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then fail "$* -> no \"$text\" in: $out"; return 1; fi
  pass "$* -> exit $status${text:+, \"$text\"}"
}

# --- programs: the test program and a sample ----------------------------------
"$BUILD/zubc" -q -o "$WORK" --name shapes "$SRC/send/tests/link_shapes.zub" || exit 1
"$BUILD/zubc" -q -o "$WORK" "$SRC/samples/SpriteGame/game.zubproj" || exit 1
"$BUILD/zubsim" "$WORK/shapes.89z" --keys 13 --scale 1 --screen "$WORK/expected.png" >/dev/null || exit 1
head -c 200 "$WORK/shapes.89z" >"$WORK/cut.89z"

# --- errors found before a cable is opened ------------------------------------
expect 2 "is cut short" -- "$ZUBSEND" --cable tiemu "$WORK/cut.89z"
cp "$WORK/shapes.89z" "$WORK/renamed.9xz"
expect 2 "rename it to .89z" -- "$ZUBSEND" --cable tiemu "$WORK/renamed.9xz"

# --- no emulator on the cable -------------------------------------------------
t0=$(now)
expect 1 "does not answer" -- "$ZUBSEND" --cable tiemu "$WORK/shapes.89z"
echo "  (no answer reported after $(since "$t0") s)"

# --- the emulator: private X display, HOME and configuration ------------------
IMG=$BUILD/tiemu/pedrom89.img
if [ ! -f "$IMG" ]; then
  mkdir -p "$BUILD/tiemu/home/.tiemu/images"
  HOME=$BUILD/tiemu/home LD_PRELOAD=$BUILD/send/libzub_tibfix.so timeout 60 tiemu --import -tib="$TIB" \
    >"$BUILD/tiemu/import.log" 2>&1
  mv "$BUILD/tiemu/home/.tiemu/images/pedrom89.img" "$IMG" 2>/dev/null ||
    { echo "FAIL: PedroM's image was not converted (see $BUILD/tiemu/import.log)"; exit 1; }
fi
# start_emulator NAME: TiEmu on a private X display, HOME and configuration,
# booted; `stop_emulator` ends it.
start_emulator() {
  H=$WORK/$1
  mkdir -p "$H/.tiemu/images"
  cp "$IMG" "$H/.tiemu/images/pedrom89.img"
  # cable_timeout is in tenths of a second: the default of 20 slows PedroM's boot.
  cat >"$H/.tiemu/tiemu.ini" <<INI
img_file=$H/.tiemu/images/pedrom89.img
tib_file=
sav_file=
cable_model=TiEmu
cable_port=#1
cable_timeout=2
qs_enabled=0
skin=0
RC_END
INI
  exec 5>"$H/display"
  Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp >"$H/xvfb.log" 2>&1 &
  XPID=$!
  exec 5>&-
  for _ in $(seq 100); do [ -s "$H/display" ] && break; sleep 0.1; done
  [ -s "$H/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
  local t0
  t0=$(now)
  DISPLAY=:$(head -1 "$H/display") HOME=$H tiemu >"$H/tiemu.log" 2>&1 </dev/null &
  TPID=$!
  # Booted when its screen shows the shell: PedroM's banner in the top text
  # row and its status line at the bottom. Before that the link answers but
  # PedroM takes a request for an unknown command and stops at an error box.
  local booted=
  sleep 2
  for _ in $(seq 60); do
    if "$ZUBSEND" -q --cable tiemu --screen "$H/boot.png" >/dev/null 2>&1 &&
      "$BUILD/link_screen_compare" --dark "$H/boot.png" 0,0,159,7 &&
      "$BUILD/link_screen_compare" --dark "$H/boot.png" 0,92,159,99; then
      booted=1
      break
    fi
    kill -0 $TPID 2>/dev/null || break
    sleep 1
  done
  sleep 1  # the shell settles
  [ -n "$booted" ] || { echo "FAIL: PedroM did not start within 60 s"; tail -5 "$H/tiemu.log"; exit 1; }
  echo "  (PedroM ready $(since "$t0") s after TiEmu started)"
}

stop_emulator() {
  { kill -CONT "$TPID"; kill "$TPID"; wait "$TPID"; } 2>/dev/null
  { kill "$XPID"; wait "$XPID"; } 2>/dev/null
  TPID= XPID=
}

# PedroM now and then takes the requests of a listing for an unknown command
# and stops at an error box, more often the more link sessions it has had:
# the listing comes last on an emulator of its own.
start_emulator first
# --- a sample: sent, then listed with its size; the cable is remembered ------
size=$(($(stat -c %s "$WORK/sprites.89z") - 0x56 - 2))   # the variable: size bytes and program
t0=$(now)
expect 0 "main\\sprites is on the TI-89 ($size bytes" -- "$ZUBSEND" --cable tiemu "$WORK/sprites.89z"
echo "  (sent $size bytes in $(since "$t0") s, zubsend start to end)"
grep -qx "cable=tiemu" "$XDG_CONFIG_HOME/ZUB/link.conf" && pass "link.conf remembers tiemu" ||
  fail "link.conf: $(cat "$XDG_CONFIG_HOME/ZUB/link.conf" 2>&1)"
sleep 2  # a listing right after a send is where PedroM stumbles most
listing=$("$ZUBSEND" -q --list 2>&1)   # no --cable: the remembered one
grep -Eq "^  main\\\\sprites +ASM +$size bytes$" <<<"$listing" && pass "listed: main\\sprites, $size bytes" ||
  fail "listing: $listing"
stop_emulator

start_emulator second

# --- a file for the other model -------------------------------------------------
expect 2 "is a TI-89 or TI-89 Titanium" -- "$ZUBSEND" --cable tiemu "$WORK/shapes.9xz"

# --- the test program: sent, started, its screen read and compared ----------
if expect 0 "The screen (160 x 100) is in" -- "$ZUBSEND" --cable tiemu --run --screen "$WORK/calc.png" "$WORK/shapes.89z"; then
  # The bottom rows hold PedroM's status line; the word is compared by place.
  if out=$("$BUILD/link_screen_compare" "$WORK/expected.png" "$WORK/calc.png" --rows 90 --text 15,35,60,55); then
    pass "the calculator's screen shows what zubsim draws"
  else
    fail "screens differ: $out"
  fi
fi

# --- busy: the program waits for a key ----------------------------------------
expect 1 "is busy" -- "$ZUBSEND" --cable tiemu "$WORK/shapes.89z"

# --- a calculator that never answers: the emulator stopped ---------------------
kill -STOP $TPID
t0=$(now)
expect 1 "does not answer" -- "$ZUBSEND" --cable tiemu --list
echo "  (no answer reported after $(since "$t0") s)"
kill -CONT $TPID

if [ $failures -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all link checks passed"
