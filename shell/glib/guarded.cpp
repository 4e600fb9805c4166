#include "shell/glib/guarded.h"

#include "base/log.h"

namespace tessik::shell::glib::detail {

void report_escaped_exception(const char* where, const char* what) {
    // Logging must not throw in turn: this runs where nothing may.
    try {
        base::program_log().write(base::LogLevel::Error,
                                  std::string("internal error in ") + where + ", contained: " + what);
    } catch (...) {
    }
}

}  // namespace tessik::shell::glib::detail
