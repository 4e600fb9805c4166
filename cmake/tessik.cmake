# tessik_unit_test(name SOURCES ... LIBRARIES ...)
# A GoogleTest executable whose cases CTest runs one by one, labelled "unit".
# A case that deadlocks fails after a minute instead of holding up the run.
function(tessik_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT TESSIK_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  tessik_speed_up_test(${name} ${ARG_LIBRARIES})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit TIMEOUT 60)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(tessik_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)

# tessik_library_headers(target folder)
# Makes the headers under <folder> reachable as "<folder>/name.h" for target
# and for what links it, and for nothing else: each library gets an include
# folder of its own that holds one link to its source folder, so a file can
# only include the libraries its target links.
function(tessik_library_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/build_speed.cmake)
