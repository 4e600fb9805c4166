# Compile time. A fresh build spent most of its time parsing the same large
# headers again in every file: GoogleTest in each test file, nlohmann/json in
# most of the portable code, GTK and WebKitGTK in the backend. Each kind of
# target therefore parses them once, into a precompiled header built by a
# small target of its own and reused by every target of that kind. What is
# left is mostly our own JSON-heavy code generating the same template code in
# every file, so the files of each library and unit test program are compiled
# a few at a time as unity batches.
#
# Configuring with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DTESSIK_UNITY_BUILD=OFF
# compiles every file on its own again, which shows a file that compiles only
# because a precompiled header or a batch neighbour included what it needs.

option(TESSIK_UNITY_BUILD "Compile the files of each library and unit test program in unity batches" ON)
# Small enough that the largest test program still spreads over both cores
# of a small machine, large enough that GoogleTest's templates are
# instantiated a few times per program rather than once per file.
set(TESSIK_UNITY_BATCH_SIZE 8 CACHE STRING "Test files per unity batch")
# Library files are lighter and come before the tests, whose programs keep
# both cores busy meanwhile, so they go in larger batches.
set(TESSIK_UNITY_LIBRARY_BATCH_SIZE 16 CACHE STRING "Library files per unity batch")

# ccache, when installed, makes rebuilds of unchanged files free. It is not
# needed. Its defaults refuse files that use a precompiled header made during
# the same build, hence the sloppiness.
find_program(TESSIK_CCACHE ccache)
if(TESSIK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${TESSIK_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${TESSIK_CCACHE})
endif()

# Only the standard library and third-party headers: they change with the
# system, never with our sources, and our headers stay free to move.
set(tessik_pch_standard_headers
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdlib> <cstring> <deque> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <set> <span> <sstream> <string>
  <string_view> <system_error> <thread> <utility> <variant> <vector>)

# A precompiled header needs a target to be built by. The reusing targets
# must be compiled with the same options, so the donors are declared here,
# after the global options (sanitizers among them) are set.
set(tessik_pch_anchor ${CMAKE_BINARY_DIR}/precompiled/anchor.cpp)
file(CONFIGURE OUTPUT ${tessik_pch_anchor} CONTENT "// The precompiled headers' own target compiles this empty file.\n")

add_library(tessik_pch_portable OBJECT ${tessik_pch_anchor})
target_link_libraries(tessik_pch_portable PRIVATE nlohmann_json::nlohmann_json)
target_precompile_headers(tessik_pch_portable PRIVATE <nlohmann/json.hpp> ${tessik_pch_standard_headers})

add_library(tessik_pch_gtk OBJECT ${tessik_pch_anchor})
target_link_libraries(tessik_pch_gtk PRIVATE nlohmann_json::nlohmann_json PkgConfig::GTK)
target_precompile_headers(tessik_pch_gtk PRIVATE <gtk/gtk.h> <webkit2/webkit2.h> <nlohmann/json.hpp>
  ${tessik_pch_standard_headers})

if(TESSIK_BUILD_TESTS)
  add_library(tessik_pch_tests OBJECT ${tessik_pch_anchor})
  target_link_libraries(tessik_pch_tests PRIVATE GTest::gtest nlohmann_json::nlohmann_json)
  target_precompile_headers(tessik_pch_tests PRIVATE <gtest/gtest.h> <nlohmann/json.hpp>
    ${tessik_pch_standard_headers})
  # Test programs that link GTK (two, of a few files each) parse their
  # headers themselves: a header of their own would cost more than it saves.
endif()

# Called by tessik_unit_test for each test program with its libraries.
function(tessik_speed_up_test target)
  # GTK's flags define _REENTRANT, which a header made without them refuses.
  if(NOT "PkgConfig::GTK" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM tessik_pch_tests)
  endif()
  tessik_unity_batches(${target} ${TESSIK_UNITY_BATCH_SIZE})
endfunction()

function(tessik_unity_batches target size)
  if(TESSIK_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${size})
    # GCC takes a file that a batch includes for a header, and warns about
    # every type in an anonymous namespace there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

function(tessik_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    tessik_collect_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every target is declared: gives each C++ library and program
# that has no precompiled header yet the one of its kind. Targets that link
# GTK directly get GTK's; the others the portable one, so that portable code
# still cannot reach GTK. Targets compiled with options of their own (the
# fuzzers) keep parsing their headers, since a precompiled header is only
# valid for the options it was made with.
function(tessik_precompile_headers)
  get_property(global_options DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  tessik_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^tessik_pch_")
      continue()
    endif()
    get_target_property(own_header ${target} PRECOMPILE_HEADERS)
    get_target_property(reused_header ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    get_target_property(sources ${target} SOURCES)
    if(own_header OR reused_header OR NOT "${options}" STREQUAL "${global_options}"
       OR NOT sources MATCHES "\\.cpp(;|$)")
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    # Other pkg-config modules bring flags of their own (-pthread defines
    # _REENTRANT), which neither header was made with.
    list(FILTER libraries INCLUDE REGEX "^PkgConfig::")
    list(REMOVE_ITEM libraries PkgConfig::GTK)
    if(libraries)
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(type STREQUAL "STATIC_LIBRARY")
      tessik_unity_batches(${target} ${TESSIK_UNITY_LIBRARY_BATCH_SIZE})
    endif()
    if("PkgConfig::GTK" IN_LIST libraries)
      target_precompile_headers(${target} REUSE_FROM tessik_pch_gtk)
    else()
      target_precompile_headers(${target} REUSE_FROM tessik_pch_portable)
    endif()
  endforeach()
endfunction()
