# Configures a release build and fails if the GTK shell's test hooks are in
# it: their source or switch in the build graph, or their texts in the shell
# library it builds. Without unity batches, so that the graph names every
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

# Only the shell library: the hooks can be nowhere else.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target tessik_shell_gtk -- -j2
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release build of the GTK shell failed:\n${output}")
endif()
execute_process(COMMAND ${SOURCE_DIR}/scripts/check-release-program.sh ${WORK_DIR}/shell/gtk/libtessik_shell_gtk.a
  RESULT_VARIABLE result ERROR_VARIABLE found)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release build's GTK shell failed the check:\n${found}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the release build leaves the test hooks out")
