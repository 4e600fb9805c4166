#pragma once

// What a plugin command sees of a page request, and what it answers.

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"
#include "bridge/page_document.h"
#include "permissions/catalogue.h"

namespace tessik::shell {
class Shell;
}

namespace tessik::bridge {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// A request body or a command result: JSON, or raw bytes that travel
// without JSON encoding.
using Payload = std::variant<Json, Bytes>;

struct InvokeRequest {
    std::string plugin;   // "window-state" for "plugin:window-state|filename"
    std::string command;  // "filename"
    Payload body = Json::object();
    std::vector<std::pair<std::string, std::string>> headers;
    std::string window_label;
    std::string origin;  // the origin of the document that asked
    PageDocument document;  // the document that asked, for anything sent back later
    // The scope values of the permission that let the call through.
    permissions::ScopeValues scope;

    std::optional<std::string> header(std::string_view name) const;
};

using CommandResult = Expected<Payload>;

class CommandContext {
public:
    CommandContext(const InvokeRequest& request, shell::Shell& shell) : m_request(request), m_shell(shell) {}

    const InvokeRequest& request() const { return m_request; }
    shell::Shell& shell() const { return m_shell; }

    // The argument under key, converted to T. A missing key or null fails
    // with "command {} missing required key {}", a value of another shape
    // with "invalid args `{}` for command `{}`: {}".
    template <class T>
    Expected<T> required(const std::string& key) const;

    // Like required(), but a missing key or null gives nothing.
    template <class T>
    Expected<std::optional<T>> optional(const std::string& key) const;

private:
    const Json* lookup(const std::string& key) const;
    Error invalid(const std::string& key, const std::string& why) const;
    Error missing(const std::string& key) const;

    const InvokeRequest& m_request;
    shell::Shell& m_shell;
};

using CommandHandler = std::function<CommandResult(CommandContext&)>;

// Where a command runs. Most are short and share the worker pool; a command
// that waits (for the user, for another program) takes the blocking pool so
// that it never holds up the others; one that works on a window or a web
// view runs on the main thread, where those live.
enum class RunsOn { Worker, Blocking, MainThread };

struct Command {
    Command() = default;
    template <class F>
        requires std::is_invocable_r_v<CommandResult, F&, CommandContext&>
    Command(F handler, RunsOn runs_on = RunsOn::Worker) : handler(std::move(handler)), runs_on(runs_on) {}

    CommandResult operator()(CommandContext& context) const { return handler(context); }

    CommandHandler handler;
    RunsOn runs_on = RunsOn::Worker;
};

inline CommandResult null_result() { return Payload{Json(nullptr)}; }

namespace detail {

// The JSON library converts any number to any arithmetic type, wrapping -1
// to 4294967295 and cutting 1.5 to 1; an argument must fit exactly instead.
template <class T>
std::optional<std::string> out_of_range(const Json& value) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (!value.is_number_integer()) return "expected an integer, found " + value.dump();
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                return "the number " + value.dump() + " is out of range";
            }
        } else {
            auto number = value.get<std::int64_t>();
            if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (number > 0 && static_cast<std::uint64_t>(number) >
                                   static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
                return "the number " + value.dump() + " is out of range";
            }
        }
    }
    return std::nullopt;
}

}  // namespace detail

template <class T>
Expected<std::optional<T>> CommandContext::optional(const std::string& key) const {
    const Json* value = lookup(key);
    if (!value || value->is_null()) return std::optional<T>{};
    if (auto why = detail::out_of_range<T>(*value)) return unexpected(invalid(key, *why));
    try {
        return std::optional<T>{value->get<T>()};
    } catch (const Json::exception& error) {
        return unexpected(invalid(key, error.what()));
    }
}

template <class T>
Expected<T> CommandContext::required(const std::string& key) const {
    auto value = optional<T>(key);
    if (!value) return unexpected(value.error());
    if (!value->has_value()) return unexpected(missing(key));
    return std::move(**value);
}

}  // namespace tessik::bridge
