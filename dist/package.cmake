# make package: the Debian package zub-basic, built by CPack from the install
# rules. Depends is computed from the programs' shared libraries
# (dpkg-shlibdeps) and completed with what they read at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zub-basic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZUB_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "The ZUB-Basic developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BASIC compiler, simulator and IDE for the TI-89 and TI-92 Plus")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZUB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZUB_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zubide needs a Qt platform plugin (X11, Wayland) and a scalable font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
# zubsim and zubide draw the calculator's text with the bitmap fonts of
# xfonts-base (without them, a warning and pictures without text). Debian
# lets no package depend on an X font package: apt installs what a package
# recommends unless told not to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description under the summary line (CPack indents it).
set(CPACK_PACKAGE_DESCRIPTION "\
ZUB-Basic is a structured BASIC (procedures and functions, user types,
Integer, Long and String variables, tiles and bitmaps in four gray levels)
for the TI-89 and TI-92 Plus graphing calculators.

This package holds zubc, the compiler that writes the calculators'
executables (.89z, .9xz); zubsim, which runs them on the desktop with a
68000 interpreter of its own and no ROM image; zubsend, which sends them
to a calculator over a link cable; zubide, the desktop environment that
edits, compiles, runs and sends programs; sample programs and the language
guide.")
include(CPack)
