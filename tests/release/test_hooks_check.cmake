# Configures a release build and fails if the GTK shell's test hooks are in
# it: their source or their switch in the build graph. (The program a
# release package holds is checked for their texts by scripts/package.sh;
# compiling the shell here as well would cost the test run minutes.) Without unity batches, so that the graph names every
# source file rather than the batches that include them.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja -DTESSIK_DEVELOPER_BUILD=OFF
          -DTESSIK_BUILD_TESTS=OFF -DTESSIK_BUILD_BENCHMARKS=OFF -DTESSIK_UNITY_BUILD=OFF
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release configuration failed")
endif()
file(READ ${WORK_DIR}/build.ninja graph)
string(FIND "${graph}" "gtk_scheme.cpp" shell_at)
if(shell_at EQUAL -1)
  message(FATAL_ERROR "the release build graph has no GTK shell; the check looked at the wrong file")
endif()
foreach(name gtk_test_hooks TESSIK_TEST_HOOKS)
  string(FIND "${graph}" "${name}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the release build contains ${name}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the release build leaves the test hooks out")
