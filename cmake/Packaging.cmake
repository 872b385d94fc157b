# The Debian package of the game (cpack -G DEB), made from the install rules. Build it
# with scripts/package, which configures a release build for /usr with the game in
# /usr/games.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorori-maze)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sorori Maze developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mouse-dexterity maze game (ソロリメイズ)")
# The extended description as the package shows it, one line of at most 80 characters
# each (the width of a terminal).
set(CPACK_PACKAGE_DESCRIPTION "Steer the mouse cursor through a maze of coloured blocks without
touching any of them: pass twelve unseen checkpoints in order while gates
slide and two crosses revolve, and click the E mark to win. The interface
is in Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "${SORORI_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORORI_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/sororimaze/sorori-maze")
# The libraries come from dpkg-shlibdeps; the Japanese Gothic face the texts are drawn in
# is a font, which no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# Without it the game still runs on Wayland desktops, through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
