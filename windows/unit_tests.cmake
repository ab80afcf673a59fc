# The unit tests for Windows, in one executable run under wine: the neutral tests
# and the Windows ones, with the game's code and its Windows platform linked
# against the raylib double. The platform's answers of where things are come from
# tests/double/sys_relative_windows.cpp, relative to the working directory as the
# desktop's are in the build tree, so each test's scratch directory holds its
# record; the real answers are the decision's own tests' and the wine round's.
# Tests of what only POSIX has are listed as skipped, each naming what it needs.
# GoogleTest from the source Debian's libgtest-dev ships, cross-built; the header
# gtest_one_thread.h stands in for what the win32 thread model lacks.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
target_compile_options(gtest PUBLIC -include "${CMAKE_CURRENT_SOURCE_DIR}/gtest_one_thread.h")

set(_tests "${VEXTORM_ROOT}/tests")
set(_tested ${VEXTORM_WINDOWS_SOURCES})
list(FILTER _tested EXCLUDE REGEX "/sys_wingame\\.cpp$")
add_library(vextorm_game_tested STATIC ${_tested} "${_tests}/double/sys_relative_windows.cpp")
target_include_directories(vextorm_game_tested PUBLIC "${VEXTORM_ROOT}/src" "${RAYLIB_WINDOWS_SOURCE}/src")
target_include_directories(vextorm_game_tested PRIVATE "${RAYLIB_WINDOWS_GLFW_INCLUDE}")
target_compile_options(vextorm_game_tested PUBLIC ${VEXTORM_FLOAT_FLAGS} PRIVATE ${VEXTORM_WARNINGS})
target_link_libraries(vextorm_game_tested PUBLIC vextorm_replay shell32 ole32 "${VEXTORM_ZLIB_STATIC}")

# The double's generator is the game's own, from the patched raylib's vextorm_random.c.
add_library(raylib_double STATIC "${_tests}/double/raylib_double.cpp" "${_tests}/double/fake_assets.cpp"
  "${RAYLIB_WINDOWS_SOURCE}/src/vextorm_random.c")
target_include_directories(raylib_double PUBLIC "${_tests}/double" "${RAYLIB_WINDOWS_SOURCE}/src")
target_include_directories(raylib_double PRIVATE "${RAYLIB_WINDOWS_GLFW_INCLUDE}")

file(GLOB _unit CONFIGURE_DEPENDS "${_tests}/unit/*.cpp")
file(GLOB _posix_only CONFIGURE_DEPENDS "${_tests}/unit/*_posix.cpp")
vextorm_platform_filter(_unit windows)

# Each POSIX_TEST(Suite, Name, "what it needs") of the POSIX-only files becomes a
# test that skips, saying so.
set(_skips "${CMAKE_BINARY_DIR}/skipped_posix_tests.cpp")
set(_text "// Made by windows/unit_tests.cmake from tests/unit/*_posix.cpp.\n#include <gtest/gtest.h>\n")
foreach(_f ${_posix_only})
  file(READ "${_f}" _body)
  string(REGEX MATCHALL "POSIX_TEST(_F)?\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+, *\"[^\"]*\"\\)" _found "${_body}")
  foreach(_t ${_found})
    string(REGEX REPLACE "POSIX_TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+), *(\"[^\"]*\")\\)"
           "TEST(\\2, \\3) { GTEST_SKIP() << \"needs \" \\4; }\n" _skip "${_t}")
    string(APPEND _text "${_skip}")
  endforeach()
endforeach()
file(GENERATE OUTPUT "${_skips}" CONTENT "${_text}")

add_executable(unit_tests ${_unit} "${_skips}")
target_link_libraries(unit_tests PRIVATE vextorm_game_tested raylib_double gtest gtest_main)
target_link_options(unit_tests PRIVATE -static)

# The board client's fault table under wine (tests/windows/board_faults.sh): the
# game through the raylib double, as tests/board_client builds it on Linux, with
# WinHTTP and Windows' board files.
find_library(VEXTORM_WINPTHREAD_STATIC NAMES libwinpthread.a REQUIRED)
add_executable(board_round "${_tests}/board_client/board_round.cpp" "${_tests}/soak/player.cpp")
target_include_directories(board_round PRIVATE "${_tests}/double" "${_tests}/soak")
# winpthreads' clock_gettime, for the frames' wall and processor time.
target_link_libraries(board_round PRIVATE vextorm_game_tested raylib_double "${VEXTORM_WINPTHREAD_STATIC}")
target_compile_options(board_round PRIVATE ${VEXTORM_WARNINGS})
target_link_options(board_round PRIVATE -static)
set_property(SOURCE "${_tests}/soak/player.cpp" TARGET_DIRECTORY board_round APPEND PROPERTY
  COMPILE_OPTIONS -include "${CMAKE_CURRENT_SOURCE_DIR}/mkdtemp_compat.h")
