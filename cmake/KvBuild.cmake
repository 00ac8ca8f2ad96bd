# Shared build settings and helper functions for every folder of the tree.

# A dropped result of a [[nodiscard]] call is an error: an event's connect
# returns the Connection that ends its handler, so dropping it would end the
# handler at once.
set(KV_WARNINGS -Wall -Wextra -Wno-unused-parameter -Werror=unused-result)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KV_WARNINGS -Wno-missing-field-initializers)
endif()

if(KV_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(WARNING "KV_FUZZ needs clang; fuzz targets are not built")
  set(KV_FUZZ OFF)
endif()

if(KV_SANITIZE)
  set(_kv_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(KV_FUZZ)
    list(APPEND _kv_san -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${_kv_san})
  add_link_options(-fsanitize=address,undefined)
endif()

if(KV_TSAN)
  if(KV_SANITIZE OR KV_FUZZ)
    message(FATAL_ERROR "KV_TSAN excludes KV_SANITIZE and KV_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The test programs whose code runs threads (the parallel loops, the pixel
# reserve, the transfers with their servers, the
# registry lock, the render hand-off, the ray tracer's rows, the install engine, the main program's
# sessions, the web engine's proxy and memory watch). Their
# tests carry the label "threads": the ThreadSanitizer build of CI builds
# and runs only these. An entry "program:filter" limits that build to the
# tests the GoogleTest filter names.
set(KV_THREADED_TESTS
    base_tests gdi_tests kv_startup_tests kv_net_tests kevor_services_tests kvpublic_objects_tests registry_tests
    kevor_render_export_tests kevor_view3d_tests installer_tests "zimview_tests:SessionTest.*"
    "kv_rm_tests:PreparedRenderer.*" kv_webengine_guard_tests "raytracer_tests:RenderThreads.*")

# Libraries register their classes when they load, and hosts often create
# objects by ProgID without naming a symbol of the library: keep every linked
# library, even where the toolchain drops unreferenced ones by default.
add_link_options(LINKER:--no-as-needed)

# lld links the many sanitizer test programs several times faster than the
# default linker.
find_program(KV_LLD ld.lld)
if(KV_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_link_options(-fuse-ld=lld)
endif()

find_package(GTest)
find_package(Threads REQUIRED)

# kv_library(NAME <name> [STATIC|SHARED] SOURCES ... [LIBS ...] [PUBLIC_INCLUDE dir])
function(kv_library name)
  cmake_parse_arguments(A "STATIC;SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# One precompiled header for every test program: GoogleTest, GoogleMock and the
# standard headers the tests use most. kv_test_pch builds it with the flags
# every test program has; the test programs reuse it (definitions of their own
# on top are fine, a different value of a shared one is not). No project header
# goes in: none is used by most tests, and editing one would rebuild them all.
option(KV_TEST_PCH "Precompile the common headers of the test programs" ON)
if(KV_TESTS AND KV_TEST_PCH AND GTest_FOUND)
  set(_pch_src ${CMAKE_BINARY_DIR}/kv_test_pch.cpp)
  if(NOT EXISTS ${_pch_src})
    file(WRITE ${_pch_src} "int main() { return 0; }\n")
  endif()
  add_executable(kv_test_pch EXCLUDE_FROM_ALL ${_pch_src})
  target_compile_options(kv_test_pch PRIVATE ${KV_WARNINGS})
  target_link_libraries(kv_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(kv_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <cmath> <cstring> <filesystem> <fstream> <functional> <map>
    <memory> <set> <sstream> <string> <thread> <vector>)
  # The compiler cache serves users of a precompiled header only when told that
  # the header is made just before and holds the definitions.
  list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 _launcher)
  if(_launcher MATCHES "ccache$" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(KV_TEST_PCH_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_CXX_COMPILER_LAUNCHER})
    set(KV_TEST_PCH_OPTIONS -Xclang -fno-pch-timestamp)
    set_target_properties(kv_test_pch PROPERTIES CXX_COMPILER_LAUNCHER "${KV_TEST_PCH_LAUNCHER}")
    target_compile_options(kv_test_pch PRIVATE ${KV_TEST_PCH_OPTIONS})
  endif()
endif()

# kv_test(<name> SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
function(kv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET kv_test_pch)
    target_precompile_headers(${name} REUSE_FROM kv_test_pch)
    if(KV_TEST_PCH_LAUNCHER)
      set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${KV_TEST_PCH_LAUNCHER}")
      target_compile_options(${name} PRIVATE ${KV_TEST_PCH_OPTIONS})
    endif()
  endif()
  # KV_TEST=1 keeps tests off the user's real folders and display.
  set(_properties ENVIRONMENT KV_TEST=1)
  set(_filter)
  foreach(entry ${KV_THREADED_TESTS})
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 _program)
    if(_program STREQUAL name)
      list(APPEND _properties LABELS threads)
      list(LENGTH entry _parts)
      if(KV_TSAN AND _parts GREATER 1)
        list(GET entry 1 _filter)
        set(_filter TEST_FILTER ${_filter})
      endif()
    endif()
  endforeach()
  # Listing a program's tests loads it and its libraries: read cold from disk
  # on a small machine that takes longer than CMake's 5 s.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${_filter} PROPERTIES ${_properties})
endfunction()

set(KV_FUZZ_SECONDS 10 CACHE STRING "Longest run of each fuzz target under CTest, in seconds")

# kv_fuzzer(<name> SOURCE file LIBS ... [CORPUS dir]): a libFuzzer target that
# CTest runs briefly (KV_FUZZ_SECONDS at most) over its seed corpus (or from nothing).
# KV_FUZZ_MAX_LEN, set in the calling folder, lets inputs grow to that many
# bytes (libFuzzer's own default is 4 KB or the largest seed).
function(kv_fuzzer name)
  cmake_parse_arguments(A "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(NOT KV_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCE})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # New inputs go into a folder of the build tree; the seeds in the source
  # tree are only read.
  set(_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${_work})
  # The limit of one input catches hangs: an input that fills a whole picture
  # budget takes seconds under the sanitizers' counters, several times that
  # on a machine busy with the other tests.
  set(_args -runs=20000 -max_total_time=${KV_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=60)
  if(KV_FUZZ_MAX_LEN)
    list(APPEND _args -max_len=${KV_FUZZ_MAX_LEN})
  endif()
  list(APPEND _args ${_work})
  if(A_CORPUS)
    list(APPEND _args ${A_CORPUS})
  endif()
  add_test(NAME fuzz.${name} COMMAND ${name} ${_args})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "KV_TEST=1")
endfunction()

include(GoogleTest)

# The link items of a target (targets of other projects are the system's),
# and the libraries it loads at run time by name (property KV_LOADS).
function(_kv_link_items var target)
  set(_items ${${var}})
  foreach(_p LINK_LIBRARIES INTERFACE_LINK_LIBRARIES KV_LOADS)
    get_target_property(_libs ${target} ${_p})
    if(_libs)
      list(APPEND _items ${_libs})
    endif()
  endforeach()
  set(${var} ${_items} PARENT_SCOPE)
endfunction()

# kv_shared_closure(<out> <target>...): the shared libraries of this build
# that the targets load, walking their link interfaces.
function(kv_shared_closure out)
  set(_todo)
  foreach(_t ${ARGN})
    _kv_link_items(_todo ${_t})
  endforeach()
  set(_seen)
  set(_result)
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(_t ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${_t} OR _t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
      list(APPEND _result ${_t})
    endif()
    _kv_link_items(_todo ${_t})
  endwhile()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# kv_folder(<name> [LIBS ...] [TEST_LIBS ...] [OWNER <target>] [EXCLUDE files ...]):
# the sources of the current folder (*.cpp, less EXCLUDE) as an object library <name>,
# its tests (tests/*.cpp) as one test program <name>_tests linked against
# OWNER (the deliverable that holds the objects) or the object library itself,
# and every fuzz/*.cpp as a fuzz target <name>_fuzz_<file>.
function(kv_folder name)
  cmake_parse_arguments(A "" "OWNER" "LIBS;TEST_LIBS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${A_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  add_library(${name} OBJECT ${_src})
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(A_OWNER)
    set(_owner ${A_OWNER})
  else()
    set(_owner ${name})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(_tests)
    kv_test(${name}_tests SOURCES ${_tests} LIBS ${_owner} ${A_LIBS} ${A_TEST_LIBS})
  endif()
  file(GLOB _fuzz CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(f ${_fuzz})
    get_filename_component(_n ${f} NAME_WE)
    set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${_n})
    if(EXISTS ${_corpus})
      kv_fuzzer(${name}_fuzz_${_n} SOURCE ${f} LIBS ${_owner} ${A_LIBS} CORPUS ${_corpus})
    else()
      kv_fuzzer(${name}_fuzz_${_n} SOURCE ${f} LIBS ${_owner} ${A_LIBS})
    endif()
  endforeach()
endfunction()
