# Which platform files each build takes. A platform file is named
# <role>_<suffix>.cpp (sys_web.cpp, vid_glfw.cpp); every other source is neutral
# and goes into every build. A build takes the neutral files and those of its own
# suffixes, nothing else. Both CMake projects (this one and web/) include this file.
#
#   glfw     a GLFW window on a desktop: Linux and Windows
#   linux    /proc, XDG and the Linux file system
#   posix    POSIX files and descriptors: Linux and the browser's emscripten
#   web      the browser: the canvas, the packed assets, IndexedDB
#   headless the replay verifier: no window, display or sound card (raylib_headless.cpp)
#   windows  Win32 files and standard handles: UTF-16 paths, binary files, the save
#            helper; the Windows game's and the Windows verifier's, as posix is
#            Linux's and the browser's
#   wingame  the Windows game's places: the data beside the executable, the record
#            beside a portable one or under the roaming application data folder,
#            the replays, the board's token and its outbox beside the record, the
#            verifier beside the game
#   zlib     zlib's inflate, where the build can have zlib: the desktop, the verifier
#            and Windows (Debian's zlib1g-dev, libz-mingw-w64-dev)
#   walk     our own inflate walk, where it cannot: the browser (emscripten's zlib port
#            would need a download); fuzzed and unit-tested natively all the same
#   curl     a score board's requests through libcurl's multi interface: the desktop
#            (Debian's libcurl4-openssl-dev)
#   fetch    a score board's requests through the page's fetch: the browser
#   winhttp  a score board's requests through WinHTTP's asynchronous mode: the
#            Windows game (winhttp.dll, Windows' own, loaded once a board is named)
#   offline  no network and no board: the verifiers
set(VEXTORM_PLATFORM_SUFFIXES_desktop glfw linux posix zlib curl)
set(VEXTORM_PLATFORM_SUFFIXES_web web posix walk fetch)
set(VEXTORM_PLATFORM_SUFFIXES_headless headless posix zlib offline)
set(VEXTORM_PLATFORM_SUFFIXES_windows glfw wingame windows zlib winhttp)
set(VEXTORM_PLATFORM_SUFFIXES_windows_headless headless windows zlib offline)
set(VEXTORM_PLATFORM_SUFFIXES glfw linux posix web headless windows wingame zlib walk curl fetch winhttp offline)

# For every compilation of the game, in every build: no fused multiply-add, so a
# float comes out the same bits on the desktop, in the browser, in the verifier
# and on Windows (raylib's own builds get it from cmake/raylib-random.patch).
set(VEXTORM_FLOAT_FLAGS -ffp-contract=off)

# Sets OUT to every source under src/ that the build PLATFORM takes, but the mains
# (host/main.cpp for the game, host/main_headless.cpp for the verifier) and the
# replay format's (src/replay, the library vextorm_replay_library makes).
function(vextorm_platform_sources out platform)
  get_filename_component(_src "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src" ABSOLUTE)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${_src}/*.cpp")
  list(REMOVE_ITEM _all "${_src}/host/main.cpp" "${_src}/host/main_headless.cpp")
  list(FILTER _all EXCLUDE REGEX "^${_src}/replay/")
  vextorm_platform_filter(_all ${platform})
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# Keeps in the list LIST_VAR only the neutral files and those of PLATFORM's own
# suffixes; the unit tests are chosen by the same rule.
function(vextorm_platform_filter list_var platform)
  if(NOT DEFINED VEXTORM_PLATFORM_SUFFIXES_${platform})
    message(FATAL_ERROR "no platform '${platform}' in cmake/platforms.cmake")
  endif()
  set(_all ${${list_var}})
  foreach(_suffix ${VEXTORM_PLATFORM_SUFFIXES})
    if(NOT _suffix IN_LIST VEXTORM_PLATFORM_SUFFIXES_${platform})
      list(FILTER _all EXCLUDE REGEX "_${_suffix}\\.cpp$")
    endif()
  endforeach()
  set(${list_var} ${_all} PARENT_SCOPE)
endfunction()

# The replay format as a static library of its own, vextorm_replay: every source of
# src/replay, which needs neither raylib nor any platform, so the game, the
# verifier, the fuzzer and a score board link the one reader. VEXTORM_REPLAY_SOURCES
# lists them, for a build that compiles them its own way (the sanitized soak).
function(vextorm_replay_library)
  get_filename_component(_src "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src" ABSOLUTE)
  file(GLOB _replay CONFIGURE_DEPENDS "${_src}/replay/*.cpp")
  add_library(vextorm_replay STATIC ${_replay})
  target_include_directories(vextorm_replay PUBLIC "${_src}")
  target_compile_options(vextorm_replay PRIVATE -Wall -Wextra -Wno-missing-field-initializers ${VEXTORM_FLOAT_FLAGS})
  set(VEXTORM_REPLAY_SOURCES ${_replay} PARENT_SCOPE)
endfunction()
