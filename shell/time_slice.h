#pragma once

namespace tessik::shell {

// Asks the scheduler to run the calling thread in short slices. A thread
// that wakes for a moment's work (the main loop, a page command) then gets a
// processor soon even while other programs keep every processor busy,
// instead of waiting for theirs to use up a whole default slice; its share
// of processor time stays what it was. Where the kernel cannot, nothing
// changes.
void ask_for_short_time_slices();

}  // namespace tessik::shell
