# Configures a release build and fails if its build graph mentions the
# test-only plugin's source or library. Without unity batches, so that the
# graph names every source file rather than the batches that include them.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja -DTESSIK_DEVELOPER_BUILD=OFF
          -DTESSIK_BUILD_TESTS=OFF -DTESSIK_BUILD_BENCHMARKS=OFF -DTESSIK_UNITY_BUILD=OFF
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release configuration failed")
endif()
file(READ ${WORK_DIR}/build.ninja graph)
foreach(name bridge_test_plugin tessik_bridge_testing TESSIK_BRIDGE_TESTING)
  string(FIND "${graph}" "${name}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the release build contains ${name}")
  endif()
endforeach()
string(FIND "${graph}" "ipc_host.cpp" bridge_at)
if(bridge_at EQUAL -1)
  message(FATAL_ERROR "the release build graph has no bridge; the check looked at the wrong file")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "release build leaves the test-only plugin out")
