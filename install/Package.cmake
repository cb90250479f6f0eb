# The Debian package that `cmake --build build --target package` makes. Its
# Depends are what dpkg-shlibdeps finds for the libraries the program is
# really linked with, plus the fonts it draws its text in, which no linker
# sees. It recommends a host to run it, and the toolkit's Wayland platform,
# which the toolkit loads at run time on a desktop without an X display.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Seed 28e929a6 maintainers <maintainers@users.noreply.c-seed-28e929a6.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The section of its manual page, "Games and Demos", whose programs Debian
# keeps in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-mincho, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver | xsecurelock, qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memorial screen saver for a district ruined by an earthquake")
set(CPACK_PACKAGE_DESCRIPTION "While the desktop is idle it blacks out the screen and plays an endless
show on a 640 x 480 stage: a title, pictures of the ruined district of
Kazami with their captions, and a poem rising through the stage. Any key
or a movement of the pointer ends it.

It runs as an xscreensaver hack, inside xsecurelock, or on its own, on
X11 and on Wayland.")
include(CPack)
