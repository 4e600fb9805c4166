#include "base/headers.h"
#include "shell/shell.h"

namespace tessik::shell {

std::optional<std::string> SchemeRequest::header(std::string_view name) const {
    return base::find_header(headers, name);
}

}  // namespace tessik::shell
