# The Windows packages, both made by cpack in build/windows:
#   ZIP   vextorm-VERSION-win64.zip: the game's tree with the marker portable.txt,
#         so the record stays beside the executable, and a README.txt
#   NSIS  vextorm-VERSION-win64.exe: an x86-64 installer, for the player alone in
#         %LOCALAPPDATA%\Programs or for everyone in Program Files, with a
#         Start-menu shortcut, .vxr replays opened by the game and an uninstaller
#         (NSIS.template.in); the record goes under AppData
install(TARGETS vextorm vextorm-verify RUNTIME DESTINATION .)
install(DIRECTORY "${VEXTORM_ASSETS_DIR}/gfx" "${VEXTORM_ASSETS_DIR}/sfx" DESTINATION .)

# The licences, with Windows' line ends: LICENSE.txt the game's own (MIT), which
# the installer shows; in licences\ copyright.txt, the machine-readable notice of
# what every build includes, with the notices it points to beside it under their
# own names, and LICENSE-windows.txt, what only the Windows programs link in.
set(VEXTORM_LICENSE "${CMAKE_BINARY_DIR}/LICENSE.txt")
set(_licences "${CMAKE_BINARY_DIR}/licences")
set(_texts
  "${VEXTORM_ROOT}/LICENSE" "${VEXTORM_LICENSE}"
  "${VEXTORM_ROOT}/packaging/copyright" "${_licences}/copyright.txt"
  "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE-windows.txt" "${_licences}/LICENSE-windows.txt"
  "${VEXTORM_ROOT}/tools/assets/LICENSES/NotoColorEmoji.copyright" "${_licences}/NotoColorEmoji.copyright"
  "${VEXTORM_ROOT}/tools/assets/LICENSES/console-setup-fonts.copyright" "${_licences}/console-setup-fonts.copyright"
  "${CMAKE_CURRENT_SOURCE_DIR}/README-zip.txt" "${CMAKE_BINARY_DIR}/zip/README.txt")
while(_texts)
  list(POP_FRONT _texts _from _to)
  file(READ "${_from}" _text)
  string(REPLACE "\n" "\r\n" _text "${_text}")
  file(WRITE "${_to}" "${_text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_from}")
endwhile()
install(FILES "${VEXTORM_LICENSE}" DESTINATION .)
install(DIRECTORY "${_licences}/" DESTINATION licences)

# The marker and the README go into the ZIP only (package_config.cmake adds them there).
set(VEXTORM_ZIP_DIR "${CMAKE_BINARY_DIR}/zip")
file(WRITE "${VEXTORM_ZIP_DIR}/portable.txt"
  "This file keeps Vextorm's record (user.dat) in this folder. Without it the\r\n"
  "record is kept in %APPDATA%\\Vextorm, as the installer's copy does.\r\n")

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME vextorm)
set(CPACK_PACKAGE_VENDOR "Vextorm developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: a power in the sky strikes the wicked")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vextorm)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${VEXTORM_LICENSE}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/package_config.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "
if(CPACK_GENERATOR STREQUAL \"ZIP\")
  set(CPACK_INSTALLED_DIRECTORIES \"${VEXTORM_ZIP_DIR};.\")
endif()
")

# Our own installer script (NSIS.template.in, found on the module path). CPack's
# default installer is 32-bit, and wine64 cannot run it; Debian's nsis ships the
# amd64-unicode stubs.
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_SOURCE_DIR}")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME Vextorm)
set(CPACK_NSIS_DISPLAY_NAME Vextorm)
set(CPACK_NSIS_MUI_ICON "${VEXTORM_ICON}")
set(CPACK_NSIS_MUI_UNIICON "${VEXTORM_ICON}")
include(CPack)
