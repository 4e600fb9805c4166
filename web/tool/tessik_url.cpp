// tessik-url: a developer tool for the web/ module. Reads JSON lines on
// stdin and writes one JSON line per input line:
//   {"input": "...", "base": "..." | null}
//       → the URL's getters, or {"failure": true}
//   {"pattern" | "permissionPattern": "...", "baseURL"?: "...", "input": "...", "inputBase"?: "..."}
//       → {"match": bool}, or {"error": "..."} when the pattern does not compile
//   {"glob": "...", "text": "..."}
//       → {"match": bool}
// A line that is not such an object gets {"error": "..."}.

#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "web/glob.h"
#include "web/url.h"
#include "web/url_pattern.h"

namespace {

using nlohmann::json;
using tessik::web::Url;
using tessik::web::UrlPattern;

// An absent key and an explicit null both give std::nullopt. A value of another type, such as a
// number, makes get throw, and main turns that into a "bad request" reply.
std::optional<std::string> optional_string(const json& request, const char* key) {
    const auto it = request.find(key);
    if (it == request.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

json answer_url(const json& request) {
    const std::string input = request.at("input").get<std::string>();
    const std::optional<std::string> base = optional_string(request, "base");
    // The two-argument overload parses the base first, so a base that does not parse gives a
    // failure even when input is an absolute URL.
    const std::optional<Url> url = base ? Url::parse(input, *base) : Url::parse(input);
    if (!url) return json{{"failure", true}};
    return json{{"href", url->href()},         {"origin", url->origin().serialize()},
                {"protocol", url->protocol()}, {"username", url->username()},
                {"password", url->password()}, {"host", url->host()},
                {"hostname", url->hostname()}, {"port", url->port()},
                {"pathname", url->pathname()}, {"search", url->search()},
                {"hash", url->hash()}};
}

json answer_pattern(const json& request) {
    // When both keys are present, "permissionPattern" wins and "pattern" is not read. A "baseURL"
    // is then left out of compilation, though a non-string one still throws.
    const bool permission = request.contains("permissionPattern");
    const std::string text = request.at(permission ? "permissionPattern" : "pattern").get<std::string>();
    const std::optional<std::string> base_url = optional_string(request, "baseURL");
    auto pattern = permission ? UrlPattern::compile_for_permission(text)
                              : UrlPattern::compile(text, base_url ? std::optional<std::string_view>(*base_url)
                                                                   : std::nullopt);
    // Returning here comes before "input" is read, so a pattern that does not compile is reported
    // even if the request has no input.
    if (!pattern) return json{{"error", pattern.error().message}};
    const std::string input = request.at("input").get<std::string>();
    const std::optional<std::string> input_base = optional_string(request, "inputBase");
    const bool match = pattern->test(input, input_base ? std::optional<std::string_view>(*input_base) : std::nullopt);
    return json{{"match", match}};
}

json answer(const std::string& line) {
    const json request = json::parse(line);
    if (!request.is_object()) return json{{"error", "not a JSON object"}};
    // The order of these tests matters: a pattern request also carries "input", so testing "input"
    // first would answer it with URL getters.
    if (request.contains("glob")) {
        return json{{"match", tessik::web::glob_match(request.at("glob").get<std::string>(),
                                                      request.at("text").get<std::string>())}};
    }
    if (request.contains("pattern") || request.contains("permissionPattern")) return answer_pattern(request);
    if (request.contains("input")) return answer_url(request);
    return json{{"error", "unknown request"}};
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        // An empty line gets no reply, so a caller that pairs replies with requests by position
        // must not count it.
        if (line.empty()) continue;
        json reply;
        // Malformed JSON, a missing key and a wrongly typed value all throw json::exception.
        // Catching it per line lets the loop go on to the next request.
        try {
            reply = answer(line);
        } catch (const json::exception& error) {
            reply = json{{"error", std::string("bad request: ") + error.what()}};
        }
        // Indent -1 keeps the reply on one line. The replace handler writes U+FFFD for invalid
        // UTF-8, where the default would throw outside the try block. Flushing lets a caller wait
        // for each reply before sending more.
        std::cout << reply.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
    }
    return 0;
}
