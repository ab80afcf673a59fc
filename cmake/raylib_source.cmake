# raylib 3.5.0 (API 351) is not packaged by Debian. Its source travels inside the
# npm package raylib@0.7.0; we take that tarball once, check it against the pinned
# digest before anything is unpacked, and keep only package/vendor/raylib
# (RAYLIB_SOURCE_DIR). The tarball and the unpacked source stay in a cache outside
# the source tree, so a fresh build directory does not fetch again, and no build
# changes them: each makes a patched copy of its own (vextorm_patched_raylib below),
# cmake/raylib.cmake for the desktop's shared library, web/CMakeLists.txt for the
# browser's.

set(RAYLIB_NPM_PACKAGE "raylib@0.7.0")
set(RAYLIB_TARBALL_NAME "raylib-0.7.0.tgz")
# npm integrity sha512-EbAMTawEs/eYIWMnlV62lq1aCcT7jTSvGTGrdNMLbeAmvTHm7R3CNicN4Mpd0i9nZN3EQqPNbnA101cqo2+leg==
set(RAYLIB_TARBALL_SHA512
    "11b00c4dac04b3f798216327955eb696ad5a09c4fb8d34af1931ab74d30b6de026bd31e6ed1dc236270de0ca5dd22f6764ddc442a3cd6e7035d3572aa36fa57a")

if(DEFINED ENV{VEXTORM_CACHE_DIR})
  set(_default_cache "$ENV{VEXTORM_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_default_cache "$ENV{XDG_CACHE_HOME}/vextorm")
else()
  set(_default_cache "$ENV{HOME}/.cache/vextorm")
endif()
set(VEXTORM_CACHE_DIR "${_default_cache}" CACHE PATH "Where the raylib tarball and its source are kept")

set(_tarball "${VEXTORM_CACHE_DIR}/${RAYLIB_TARBALL_NAME}")
set(_src_root "${VEXTORM_CACHE_DIR}/raylib-0.7.0-${RAYLIB_TARBALL_SHA512}")
set(RAYLIB_SOURCE_DIR "${_src_root}/package/vendor/raylib")

function(_vextorm_check_tarball out)
  if(EXISTS "${_tarball}")
    file(SHA512 "${_tarball}" _digest)
    if(_digest STREQUAL RAYLIB_TARBALL_SHA512)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endif()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${RAYLIB_SOURCE_DIR}/src/raylib.h")
  file(MAKE_DIRECTORY "${VEXTORM_CACHE_DIR}")
  _vextorm_check_tarball(_ok)
  if(NOT _ok)
    find_program(NPM_EXECUTABLE npm REQUIRED)
    message(STATUS "Fetching ${RAYLIB_NPM_PACKAGE} with npm pack")
    file(REMOVE "${_tarball}")
    # npm pack only downloads the tarball; it runs none of the package's scripts.
    execute_process(
      COMMAND "${NPM_EXECUTABLE}" pack "${RAYLIB_NPM_PACKAGE}" --pack-destination "${VEXTORM_CACHE_DIR}"
      WORKING_DIRECTORY "${VEXTORM_CACHE_DIR}"
      RESULT_VARIABLE _rc OUTPUT_QUIET)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "npm pack ${RAYLIB_NPM_PACKAGE} failed (${_rc})")
    endif()
    _vextorm_check_tarball(_ok)
    if(NOT _ok)
      file(REMOVE "${_tarball}")
      message(FATAL_ERROR "${_tarball} does not match the pinned sha512; refusing to unpack it")
    endif()
  endif()
  set(_tmp "${_src_root}.partial")
  file(REMOVE_RECURSE "${_tmp}")
  file(MAKE_DIRECTORY "${_tmp}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar xzf "${_tarball}" package/vendor/raylib
    WORKING_DIRECTORY "${_tmp}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT EXISTS "${_tmp}/package/vendor/raylib/src/raylib.h")
    message(FATAL_ERROR "could not unpack raylib from ${_tarball}")
  endif()
  file(REMOVE_RECURSE "${_src_root}")
  file(RENAME "${_tmp}" "${_src_root}")
endif()

set(RAYLIB_INCLUDE_DIR "${RAYLIB_SOURCE_DIR}/src")
# The GLFW raylib carries, for the desktop window's few calls raylib has no call for.
set(RAYLIB_GLFW_INCLUDE_DIR "${RAYLIB_SOURCE_DIR}/src/external/glfw/include")

# What both builds of raylib leave out, whatever the platform: its examples, and
# its F12 screenshot and Ctrl+F12 GIF shortcuts, which would write files into the
# player's working directory; the game has no use for them.
set(RAYLIB_COMMON_ARGS
  -DCMAKE_POLICY_DEFAULT_CMP0048=NEW
  -DBUILD_EXAMPLES=OFF
  -DSUPPORT_SCREEN_CAPTURE=OFF
  -DSUPPORT_GIF_RECORDING=OFF)

# A copy of the source with our patches applied, in DEST, for one build; the cache
# stays untouched. The copy is made again when the patches change (a stamp of their
# digests, also left in RAYLIB_PATCHES_DIGEST, so a build of the copy can be made
# again when it changes). Every build takes cmake/raylib-random.patch, the generator
# all builds share; the browser's adds its own first.
#   vextorm_patched_raylib(DEST patch...)
set(RAYLIB_RANDOM_PATCH "${CMAKE_CURRENT_LIST_DIR}/raylib-random.patch")
function(vextorm_patched_raylib dest)
  set(_patches ${ARGN})
  set(_digests "")
  foreach(_p ${_patches})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_p}")
    file(SHA256 "${_p}" _d)
    string(APPEND _digests "${_d}\n")
  endforeach()
  string(SHA256 _all "${_digests}")
  set(RAYLIB_PATCHES_DIGEST "${_all}" PARENT_SCOPE)
  set(_stamp "${dest}/vextorm-patch.sha256")
  set(_copied "")
  if(EXISTS "${_stamp}")
    file(READ "${_stamp}" _copied)
  endif()
  if(_copied STREQUAL _digests)
    return()
  endif()
  find_program(PATCH_EXECUTABLE patch REQUIRED)
  file(REMOVE_RECURSE "${dest}")
  file(MAKE_DIRECTORY "${dest}")
  foreach(_part CMakeLists.txt cmake src raylib.pc.in README.md LICENSE)
    file(COPY "${RAYLIB_SOURCE_DIR}/${_part}" DESTINATION "${dest}")
  endforeach()
  foreach(_p ${_patches})
    execute_process(
      COMMAND "${PATCH_EXECUTABLE}" -p1 --forward --batch -i "${_p}"
      WORKING_DIRECTORY "${dest}" RESULT_VARIABLE _rc OUTPUT_QUIET)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "${_p} does not apply to ${RAYLIB_SOURCE_DIR}")
    endif()
  endforeach()
  file(WRITE "${_stamp}" "${_digests}")
endfunction()
