# Configures a release build and fails if its build graph holds a part only
# developer builds may contain: the bridge's test-only plugin, or the GTK
# shell's test hooks, which can run any script in the bridge's world. Each
# check first finds a file that must be there, so that it cannot pass by
# looking at the wrong graph. Without unity batches, so that the graph names
# every source file rather than the batches that include them. (The program
# a release package holds is also checked for the hooks' texts, by
# scripts/package.sh.)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja -DTESSIK_DEVELOPER_BUILD=OFF
          -DTESSIK_BUILD_TESTS=OFF -DTESSIK_BUILD_BENCHMARKS=OFF -DTESSIK_UNITY_BUILD=OFF
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release configuration failed")
endif()
file(READ ${WORK_DIR}/build.ninja graph)

function(check_left_out what anchor)
  string(FIND "${graph}" "${anchor}" anchor_at)
  if(anchor_at EQUAL -1)
    message(FATAL_ERROR "the release build graph has no ${anchor}; the check of ${what} looked at the wrong file")
  endif()
  foreach(name ${ARGN})
    string(FIND "${graph}" "${name}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the release build contains ${name} (${what})")
    endif()
  endforeach()
endfunction()

check_left_out("the test-only plugin" ipc_host.cpp bridge_test_plugin tessik_bridge_testing TESSIK_BRIDGE_TESTING)
check_left_out("the test hooks" gtk_scheme.cpp gtk_test_hooks TESSIK_TEST_HOOKS)

file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the release build leaves the test-only parts out")
