#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, skipping
# those already present. Safe to run again; makes no change when all is there.
set -euo pipefail

packages=(
  build-essential          # C++20 compiler and make
  cmake                    # build system, CTest
  pkg-config               # locates tifiles2 and unicorn
  libgtest-dev             # GoogleTest for the unit tests
  binutils-m68k-linux-gnu  # assembles the runtime routines; reference assembler in tests
  libtifiles-dev           # independent reader of .89z/.9xz files in tests; zubsend hands it the checked files
  libticalcs-dev           # zubsend/zubide: talking to the calculator (send, run, screen, list)
  libticables-dev          # zubsend/zubide: the link cables (SilverLink, DirectLink, GrayLink, BlackLink, emulators)
  libusb-1.0-0-dev         # the USB cables; ticables2's pkg-config file requires it
  libunicorn-dev           # 68000 emulator the tests run generated code on
  libpng-dev               # zubsim writes the screen as PNG; its tests read it back
  libtomlplusplus-dev      # toml++: reads and writes the project files (NAME.zubproj)
  zlib1g-dev               # zubsim reads the gzip-compressed PCF fonts; zubc bounds how far a PNG inflates
  xfonts-base              # bitmap fonts (4x6, 5x8, 6x10) zubsim draws text with
  qt6-base-dev             # Qt 6 Widgets: zubide, the desktop environment (ide/)
  qt6-qpa-plugins          # Qt's platform plugins: zubide on an X11 desktop and offscreen in tests
  libqscintilla2-qt6-dev   # QScintilla: zubide's source editor control
  libqt6svg6               # Qt's SVG plugins: zubide's own icons (ide/icons/*.svg) where the desktop has none
  fonts-dejavu-core        # a scalable font for zubide's windows (editor, output, dialogs)
  xvfb                     # a virtual X display: the screenshot of zubide that make test takes; TiEmu in the link test
  tiemu                    # TI-89 emulator with the free PedroM system: the calculator of the end-to-end link test
  librsvg2-bin             # rsvg-convert: the PNG sizes of the icons, made from their SVGs
  groff-base               # groff: the tests check the manual pages render without a warning
  desktop-file-utils       # desktop-file-validate: the tests check zubide's desktop entry
  appstream                # appstreamcli: the tests check the AppStream metadata
  lintian                  # checks the Debian package (make package) in CI
)

# make fuzz: clang with its libFuzzer and sanitizer runtimes.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(
    clang                  # builds the libFuzzer target
    libclang-rt-14-dev     # libFuzzer and sanitizer runtimes for clang
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
