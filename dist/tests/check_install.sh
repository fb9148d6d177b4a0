#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION APP_ID: installs the build into a
# temporary DESTDIR with the prefix /usr, checks the layout, then runs the
# installed programs from another folder, so that nothing of the build or
# source tree can serve them.
set -uo pipefail
build=$1 version=$2 app_id=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

DESTDIR=$root/dest cmake --install "$build" --prefix /usr > "$root/install.log" ||
  { cat "$root/install.log"; exit 1; }
usr=$root/dest/usr
ide=no
grep -q "/usr/bin/zubide$" "$root/install.log" && ide=yes

# The layout: every file in its usual place, nothing outside /usr.
files=(
  bin/zubc bin/zubsim
  share/man/man1/zubc.1.gz share/man/man1/zubsim.1.gz
  share/bash-completion/completions/zubc share/bash-completion/completions/zubsim
  share/mime/packages/zub-basic.xml
  share/icons/hicolor/scalable/apps/zubide.svg
  share/icons/hicolor/scalable/mimetypes/text-x-zub-basic.svg
  share/icons/hicolor/scalable/mimetypes/application-x-zub-project.svg
  share/zub-basic/samples/HelloWorld.zub share/zub-basic/samples/SpriteGame/game.zubproj
  share/zub-basic/docs/guide.md
  share/doc/zub-basic/copyright share/doc/zub-basic/changelog.gz
)
if [ $ide = yes ]; then
  files+=(bin/zubide share/man/man1/zubide.1.gz share/applications/$app_id.desktop
          share/metainfo/$app_id.metainfo.xml share/zub-basic/sample-screens/HelloWorld.png
          share/zub-basic/sample-screens/CatchGame.png)
fi
for f in "${files[@]}"; do
  [ -f "$usr/$f" ] || fail "$f is not installed"
done
for f in bin/zubc bin/zubsim bin/zubide; do
  [ ! -e "$usr/$f" ] || [ -x "$usr/$f" ] || fail "$f is not executable"
done
outside=$(cd "$root/dest" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside /usr: $outside"
# What compiling a sample in place leaves is not shipped.
leftovers=$(find "$usr/share/zub-basic/samples" -type f ! -name '*.zub' ! -name '*.zubproj' ! -name '*.png')
[ -z "$leftovers" ] || fail "build outputs among the samples: $leftovers"

# The installed programs, from a folder of their own, on the installed sample.
work=$root/work
mkdir -p "$work"
cd "$work" || exit 1
for program in zubc zubsim; do
  out=$("$usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out', expected '$program $version'"
done
if "$usr/bin/zubc" -q -o out --name hello "$usr/share/zub-basic/samples/HelloWorld.zub"; then
  [ -s out/hello.89z ] && [ -s out/hello.9xz ] || fail "zubc wrote no hello.89z and hello.9xz"
  # HelloWorld clears the screen, writes "Hello World" and waits for a key.
  transcript=$("$usr/bin/zubsim" out/hello.89z --keys 13 --screen hello.png) || fail "zubsim failed on hello.89z"
  grep -q '"Hello World"' <<< "$transcript" || fail "zubsim did not show Hello World: $transcript"
  [ -s hello.png ] || fail "zubsim wrote no hello.png"
else
  fail "the installed zubc did not compile the installed HelloWorld sample"
fi
# Fonts put beside the installed data come before the system's: broken ones
# there are what zubsim complains about.
mkdir -p "$usr/share/zub-basic/fonts"
for font in 4x6 5x8 6x10; do echo "not a font" > "$usr/share/zub-basic/fonts/$font.pcf.gz"; done
if [ -s out/hello.89z ]; then
  warnings=$("$usr/bin/zubsim" out/hello.89z --keys 13 2>&1 > /dev/null)
  grep -q "$usr/share/zub-basic/fonts/6x10.pcf.gz" <<< "$warnings" ||
    fail "zubsim did not read the fonts of $usr/share/zub-basic/fonts: $warnings"
fi
rm -r "$usr/share/zub-basic/fonts"
if "$usr/bin/zubc" -q -o proj "$usr/share/zub-basic/samples/SpriteGame/game.zubproj"; then
  [ -s proj/sprites.89z ] || fail "zubc wrote no sprites.89z for the SpriteGame project"
else
  fail "the installed zubc did not build the installed SpriteGame project"
fi
if grep -q "/usr/bin/zubsend$" "$root/install.log"; then
  for f in share/man/man1/zubsend.1.gz share/bash-completion/completions/zubsend; do
    [ -f "$usr/$f" ] || fail "$f is not installed"
  done
  out=$("$usr/bin/zubsend" --version) || fail "zubsend --version failed"
  [ "$out" = "zubsend $version" ] || fail "zubsend --version printed '$out', expected 'zubsend $version'"
fi
if [ $ide = yes ]; then
  out=$("$usr/bin/zubide" --version) || fail "zubide --version failed"
  [ "$out" = "zubide $version" ] || fail "zubide --version printed '$out', expected 'zubide $version'"
fi
exit $status
