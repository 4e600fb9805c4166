#pragma once

// Why a load failed, from the error the web view reports, in terms that do
// not need its headers: the backend names the error's domain and passes its
// code on as a number.

#include "shell/shell.h"

namespace tessik::shell {

// The error domains whose codes decide the reason; an error of any other
// domain comes from the connection.
enum class LoadErrorDomain {
    WebKitNetwork,  // WEBKIT_NETWORK_ERROR
    WebKitPolicy,   // WEBKIT_POLICY_ERROR
    WebKitPlugin,   // WEBKIT_PLUGIN_ERROR
    GioIo,          // G_IO_ERROR
    GioTls,         // G_TLS_ERROR
    Other,
};

// The codes that matter, as WebKitGTK and GIO number them; the backend
// checks at compile time that they still agree.
namespace load_error_code {
inline constexpr int network_unknown_protocol = 301;         // WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL
inline constexpr int network_cancelled = 302;                // WEBKIT_NETWORK_ERROR_CANCELLED
inline constexpr int network_file_does_not_exist = 303;      // WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST
inline constexpr int policy_interrupted_by_policy_change = 102;  // WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE
inline constexpr int plugin_will_handle_load = 204;          // WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD
inline constexpr int io_cancelled = 19;                      // G_IO_ERROR_CANCELLED (GIOErrorEnum)
}  // namespace load_error_code

LoadFailureReason load_failure_reason(LoadErrorDomain domain, int code);

// A response status that says the server failed to answer the request, as
// opposed to one that answers it, even with a refusal: 500 to 599.
bool is_server_error_status(int status);

}  // namespace tessik::shell
