#pragma once

namespace tessik::app {

// Before anything else runs: closed standard descriptors are reopened on
// /dev/null so no later file lands on fd 0-2 by accident, a vanished reader
// of a pipe does not kill the process. The main thread keeps the program's
// name: on Linux naming it "main" would rename the whole process in ps, top
// and the desktop's task lists.
void prepare_process();

}  // namespace tessik::app
