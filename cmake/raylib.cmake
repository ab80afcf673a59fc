# raylib 3.5.0's pinned source, fetched and checked once (RAYLIB_SOURCE_DIR), built
# here as a shared library for the desktop; the web build compiles its own copy.
include(${CMAKE_CURRENT_LIST_DIR}/raylib_source.cmake)
set(RAYLIB_INSTALL_DIR "${CMAKE_BINARY_DIR}/_deps/raylib")
set(RAYLIB_SHARED_LIB "${RAYLIB_INSTALL_DIR}/lib/libraylib.so.351")

include(ExternalProject)
ExternalProject_Add(raylib_build
  SOURCE_DIR "${RAYLIB_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/_deps/raylib-build"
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
  BUILD_BYPRODUCTS "${RAYLIB_SHARED_LIB}"
  UPDATE_COMMAND ""
  TEST_COMMAND "")

add_library(raylib SHARED IMPORTED GLOBAL)
set_target_properties(raylib PROPERTIES IMPORTED_LOCATION "${RAYLIB_SHARED_LIB}")
add_dependencies(raylib raylib_build)
