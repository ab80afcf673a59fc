# Installing the game the way Linux games are, under any prefix, and the .deb:
#   cmake --install build --prefix P
#   cd build && cpack -G DEB          (bash scripts/package.sh does both steps' work)
# The tree is relocatable: the binary finds its raylib through a relative RPATH
# and its pictures and sounds relative to its own place (src/platform/paths_linux.cpp).

set(VEXTORM_INSTALL_BINDIR "games" CACHE STRING "Where the binary goes, under the prefix")
set(VEXTORM_INSTALL_LIBDIR "lib/games/vextorm" CACHE STRING "Where the game's own raylib goes, under the prefix")
set(VEXTORM_INSTALL_DATADIR "share/games/vextorm" CACHE STRING "Where gfx/ and sfx/ go, under the prefix")
set(VEXTORM_MAINTAINER "Vextorm developers <vextorm@example.org>" CACHE STRING "The package's maintainer")

file(RELATIVE_PATH _data_from_bin "/${VEXTORM_INSTALL_BINDIR}" "/${VEXTORM_INSTALL_DATADIR}")
file(RELATIVE_PATH _lib_from_bin "/${VEXTORM_INSTALL_BINDIR}" "/${VEXTORM_INSTALL_LIBDIR}")
set_property(SOURCE src/platform/paths_linux.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VEXTORM_DATA_FROM_EXE="${_data_from_bin}")
set_target_properties(vextorm PROPERTIES INSTALL_RPATH "$ORIGIN/${_lib_from_bin}")

# The icon, drawn by our generator; the man page and changelog compressed as Debian wants.
set(_desktop "${CMAKE_BINARY_DIR}/desktop")
set(_icon_sizes 16 32 48 64 128 256 512)
set(_icons)
foreach(_s ${_icon_sizes})
  list(APPEND _icons "${_desktop}/vextorm_${_s}.png")
endforeach()
add_custom_command(
  OUTPUT ${_icons} "${_desktop}/vextorm.ico"
  COMMAND vextorm_assets --icons "${_desktop}"
  DEPENDS vextorm_assets
  COMMENT "Drawing the game's icon"
  VERBATIM)
configure_file(packaging/changelog.in "${_desktop}/changelog" @ONLY)
foreach(_f "${CMAKE_SOURCE_DIR}/packaging/vextorm.6" "${CMAKE_SOURCE_DIR}/packaging/vextorm-verify.6"
           "${CMAKE_SOURCE_DIR}/packaging/vextorm-board.6" "${_desktop}/changelog")
  get_filename_component(_name "${_f}" NAME)
  add_custom_command(
    OUTPUT "${_desktop}/${_name}.gz"
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" "${_f}" "${_desktop}/${_name}.gz"
    DEPENDS "${_f}"
    VERBATIM)
endforeach()
add_custom_target(vextorm_desktop_files ALL DEPENDS ${_icons} "${_desktop}/vextorm.ico" "${_desktop}/vextorm.6.gz"
  "${_desktop}/vextorm-verify.6.gz" "${_desktop}/vextorm-board.6.gz" "${_desktop}/changelog.gz")

# The verifier beside the game, where vextorm --verify looks for it, and where the
# board looks for it too: a component of its own, so a server can take it alone.
install(TARGETS vextorm RUNTIME DESTINATION "${VEXTORM_INSTALL_BINDIR}")
install(TARGETS vextorm-verify RUNTIME DESTINATION "${VEXTORM_INSTALL_BINDIR}" COMPONENT verify)
# Under its soname only: nothing links against it but the game.
install(FILES "${RAYLIB_INSTALL_DIR}/lib/libraylib.so.3.5.0"
  DESTINATION "${VEXTORM_INSTALL_LIBDIR}" RENAME libraylib.so.351)
# install(FILES) is never stripped, even when the install strips (as cpack's does).
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VEXTORM_INSTALL_LIBDIR}/libraylib.so.351\")
endif()")
install(DIRECTORY "${VEXTORM_GAME_DIR}/gfx" "${VEXTORM_GAME_DIR}/sfx" DESTINATION "${VEXTORM_INSTALL_DATADIR}")
# One reverse-DNS id names the desktop entry, the metainfo, the icon and the
# replays' MIME type file, as software centres match them up.
set(VEXTORM_APP_ID io.github.vextorm.vextorm)
install(FILES "packaging/${VEXTORM_APP_ID}.desktop" DESTINATION share/applications)
configure_file("packaging/${VEXTORM_APP_ID}.metainfo.xml.in" "${_desktop}/${VEXTORM_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${_desktop}/${VEXTORM_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "packaging/${VEXTORM_APP_ID}.mime.xml" DESTINATION share/mime/packages RENAME "${VEXTORM_APP_ID}.xml")
foreach(_s ${_icon_sizes})
  install(FILES "${_desktop}/vextorm_${_s}.png"
    DESTINATION "share/icons/hicolor/${_s}x${_s}/apps" RENAME "${VEXTORM_APP_ID}.png")
endforeach()
install(FILES "${_desktop}/vextorm.6.gz" "${_desktop}/vextorm-verify.6.gz" DESTINATION share/man/man6)
install(FILES packaging/copyright "${_desktop}/changelog.gz"
  tools/assets/LICENSES/NotoColorEmoji.copyright tools/assets/LICENSES/console-setup-fonts.copyright
  DESTINATION share/doc/vextorm)

# The score board, only when asked for (cmake --install build --component board), and
# its own package: a server wants neither the game in its tree nor the board in a
# player's. It runs the verifier from beside itself, which the verify component (or
# the game's package) puts there.
install(TARGETS vextorm-board RUNTIME DESTINATION "${VEXTORM_INSTALL_BINDIR}" COMPONENT board EXCLUDE_FROM_ALL)
install(FILES "${_desktop}/vextorm-board.6.gz" DESTINATION share/man/man6 COMPONENT board EXCLUDE_FROM_ALL)
install(FILES packaging/vextorm-board.service DESTINATION lib/systemd/system COMPONENT board EXCLUDE_FROM_ALL)
install(FILES docs/board.md docs/board-protocol.md packaging/copyright "${_desktop}/changelog.gz"
  DESTINATION share/doc/vextorm-board COMPONENT board EXCLUDE_FROM_ALL)

# ---------------------------------------------------------------- the .deb
set(CPACK_PACKAGE_NAME vextorm)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "${VEXTORM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXTORM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: a power in the sky strikes the wicked")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A city seen from straight above, its citizens walking the streets, each
with a thought shown in a bubble. Call down lightning on the wicked, send
tornadoes, spare the innocent; thugs are always fair game. Four-minute
rounds and a record of three initials.")
# What the binaries link shows dpkg-shlibdeps (the C library and, through
# raylib, the maths library); what GLFW and miniaudio open at run time it
# cannot see, so it is named here; libcurl4 too, which the game opens itself
# when a board is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libgl1, libx11-6, libxrandr2, libxi6, libxcursor1, libxinerama1, libx11-xcb1, libxrender1, libxext6, libasound2, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpulse0")
include(CPack)

# The board's package from the same build: cpack --config CPackBoardConfig.cmake -G DEB
# (bash scripts/package.sh --board). Its verifier is the game's, of the same version.
file(WRITE "${CMAKE_BINARY_DIR}/CPackBoardConfig.cmake" "include(\"${CMAKE_BINARY_DIR}/CPackConfig.cmake\")
set(CPACK_PACKAGE_NAME vextorm-board)
set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};vextorm;board;/\")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"score board for Vextorm that replays every round it ranks\")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION \"A server for Vextorm's scores, over HTTP or HTTPS. It ranks a round only
once it has played the round's replay again with the game's own verifier, in a
sandbox, and found exactly the score, kills and length the replay claims. Its
page lists the best rounds of all time, this week and today, each one playable
in the browser build. SQLite on one machine, or PostgreSQL shared by any number
of front ends and workers.\")
set(CPACK_DEBIAN_PACKAGE_DEPENDS \"vextorm (= ${PROJECT_VERSION})\")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS \"\")
")
