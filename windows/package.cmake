# The Windows packages, both made by cpack in build/windows:
#   ZIP   vextorm-1.0.0-win64.zip: the game's tree with the marker portable.txt,
#         so the record stays beside the executable
#   NSIS  vextorm-1.0.0-win64.exe: an x86-64 installer into Program Files, with a
#         Start-menu entry and an uninstaller; the record goes under AppData
install(TARGETS vextorm RUNTIME DESTINATION .)
install(DIRECTORY "${VEXTORM_ASSETS_DIR}/gfx" "${VEXTORM_ASSETS_DIR}/sfx" DESTINATION .)
# The licence notices in a Windows form: the desktop's, with Windows' places, and
# what is linked into the executable on Windows only.
file(READ "${VEXTORM_ROOT}/packaging/copyright" _notices)
string(REPLACE "(usr/share/games/vextorm/gfx)" "(gfx\\)" _notices "${_notices}")
string(REPLACE "(usr/lib/games/vextorm/libraylib.so.351)" "(linked into vextorm.exe)" _notices "${_notices}")
string(REPLACE "NotoColorEmoji.copyright in this directory" "licences\\NotoColorEmoji.txt" _notices "${_notices}")
string(REPLACE "console-setup-fonts.copyright in this directory" "licences\\console-setup-fonts.txt" _notices "${_notices}")
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE-windows.txt" _windows_notices)
string(REPLACE "\n" "\r\n" _all "${_notices}\n${_windows_notices}")
set(VEXTORM_LICENSE "${CMAKE_BINARY_DIR}/LICENSE.txt")
file(WRITE "${VEXTORM_LICENSE}" "${_all}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${VEXTORM_ROOT}/packaging/copyright" "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE-windows.txt")
install(FILES "${VEXTORM_LICENSE}" DESTINATION .)
foreach(_notice NotoColorEmoji console-setup-fonts)
  install(FILES "${VEXTORM_ROOT}/tools/assets/LICENSES/${_notice}.copyright" DESTINATION licences
    RENAME "${_notice}.txt")
endforeach()

# The marker goes into the ZIP only (package_config.cmake adds it there).
set(VEXTORM_PORTABLE_DIR "${CMAKE_BINARY_DIR}/portable")
file(WRITE "${VEXTORM_PORTABLE_DIR}/portable.txt"
  "This file keeps Vextorm's record (user.dat) in this folder. Without it the\r\n"
  "record is kept in %APPDATA%\\Vextorm, as the installer's copy does.\r\n")

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME vextorm)
set(CPACK_PACKAGE_VENDOR "Vextorm developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: a power in the sky strikes the wicked")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vextorm)
set(CPACK_PACKAGE_EXECUTABLES vextorm Vextorm)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${VEXTORM_LICENSE}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/package_config.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "
if(CPACK_GENERATOR STREQUAL \"ZIP\")
  set(CPACK_INSTALLED_DIRECTORIES \"${VEXTORM_PORTABLE_DIR};.\")
endif()
")

# CPack's default installer is 32-bit, and wine64 cannot run it; Debian's nsis
# ships the amd64-unicode stubs.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Vextorm)
set(CPACK_NSIS_DISPLAY_NAME Vextorm)
set(CPACK_NSIS_MUI_ICON "${VEXTORM_ICON}")
set(CPACK_NSIS_MUI_UNIICON "${VEXTORM_ICON}")
set(CPACK_NSIS_INSTALLED_ICON_NAME vextorm.exe)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
include(CPack)
