#pragma once

namespace tessik::app {

// Before anything else runs: closed standard descriptors are reopened on
// /dev/null so no later file lands on fd 0-2 by accident, a vanished reader
// of a pipe does not kill the process, and the main thread is named "main".
void prepare_process();

}  // namespace tessik::app
