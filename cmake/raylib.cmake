# raylib 3.5.0's pinned source, fetched and checked once (RAYLIB_SOURCE_DIR), copied
# with the generator every build shares patched in (cmake/raylib-random.patch) and
# built here as a shared library for the desktop; the web build compiles its own copy.
include(${CMAKE_CURRENT_LIST_DIR}/raylib_source.cmake)
set(RAYLIB_DESKTOP_SOURCE "${CMAKE_BINARY_DIR}/_deps/raylib-src")
vextorm_patched_raylib("${RAYLIB_DESKTOP_SOURCE}" "${RAYLIB_RANDOM_PATCH}")
# The game compiles against the copy it links.
set(RAYLIB_INCLUDE_DIR "${RAYLIB_DESKTOP_SOURCE}/src")
set(RAYLIB_INSTALL_DIR "${CMAKE_BINARY_DIR}/_deps/raylib")
# Named apart from the build of the untouched source that build trees made before.
set(RAYLIB_BUILD_DIR "${CMAKE_BINARY_DIR}/_deps/raylib-patched-build")
set(RAYLIB_SHARED_LIB "${RAYLIB_INSTALL_DIR}/lib/libraylib.so.351")

include(ExternalProject)
ExternalProject_Add(raylib_build
  SOURCE_DIR "${RAYLIB_DESKTOP_SOURCE}"
  BINARY_DIR "${RAYLIB_BUILD_DIR}"
  INSTALL_DIR "${RAYLIB_INSTALL_DIR}"
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    ${RAYLIB_COMMON_ARGS}
    -DSHARED=ON
    -DSTATIC=OFF
    -DPLATFORM=Desktop
    -DOPENGL_VERSION=3.3
    # A fresh copy after a changed patch must be configured and compiled again.
    -DVEXTORM_PATCHES=${RAYLIB_PATCHES_DIGEST}
  BUILD_BYPRODUCTS "${RAYLIB_SHARED_LIB}"
  # Into the build tree only: cpack builds the project again under a DESTDIR, and
  # raylib's install would then put its headers and library into the .deb.
  INSTALL_COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR ${CMAKE_COMMAND} --install <BINARY_DIR>
  UPDATE_COMMAND ""
  TEST_COMMAND "")

add_library(raylib SHARED IMPORTED GLOBAL)
set_target_properties(raylib PROPERTIES IMPORTED_LOCATION "${RAYLIB_SHARED_LIB}")
add_dependencies(raylib raylib_build)
