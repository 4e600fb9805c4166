// The desktop hands the program its command line and the URLs it is asked
// to open; both are outside input. Input: the configured schemes, separated
// by ',', then each argument after a NUL, the one byte an argument cannot
// hold. The arguments are split as the shell splits them, and the URLs go
// through the deep-link service as one batch.
//
// Checks: the split keeps every argument once, in order, on the side
// is_url_of puts it; a URL argument that parses keeps the scheme it was
// taken for; every announced URL is of a configured scheme and in its
// normalised form (it parses to itself) and the batch is JSON text; the stored batch is the announced
// one, and announcing it again gives the same batch.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/deep_link/deep_links.h"
#include "shell/launch_arguments.h"
#include "web/url.h"

namespace {

using tessik::services::DeepLinks;
using tessik::web::Url;

void check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        const auto end = text.find(separator);
        parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

std::string lower(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A scheme as the configuration can usefully name one: a letter, then
// letters, digits, '+', '-' or '.'. The configuration is the program's own.
bool valid_scheme(std::string_view scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    for (unsigned char c : scheme) {
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// The URLs of one batch as the service announces and stores them.
struct Outcome {
    std::optional<nlohmann::json> announced;
    std::optional<std::vector<std::string>> current;
};

Outcome receive(const std::vector<std::string>& schemes, const std::vector<std::string>& batch) {
    Outcome outcome;
    DeepLinks links(schemes, [&](const nlohmann::json& urls) {
        check(!outcome.announced);
        outcome.announced = urls;
    });
    links.receive(batch);
    outcome.current = links.current();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto first = text.find('\0');
    if (first == std::string_view::npos) return 0;
    std::vector<std::string> schemes;
    for (auto& scheme : split(text.substr(0, first), ',')) {
        if (valid_scheme(scheme)) schemes.push_back(std::move(scheme));
    }
    const auto arguments = split(text.substr(first + 1), '\0');

    const auto parts = tessik::shell::split_launch_arguments(arguments, schemes);
    check(parts.urls.size() + parts.ordinary.size() == arguments.size());
    std::size_t next_url = 0, next_ordinary = 0;
    for (const auto& argument : arguments) {
        if (tessik::shell::is_url_of(argument, schemes)) {
            check(next_url < parts.urls.size() && parts.urls[next_url++] == argument);
            if (auto url = Url::parse(argument)) check(url->scheme() == lower(argument.substr(0, argument.find(':'))));
        } else {
            check(next_ordinary < parts.ordinary.size() && parts.ordinary[next_ordinary++] == argument);
        }
    }

    const auto outcome = receive(schemes, parts.urls);
    if (!outcome.announced) {
        check(!outcome.current);
        return 0;
    }
    check(outcome.announced->is_array() && !outcome.announced->empty());
    check(outcome.announced->size() <= parts.urls.size());
    // The page gets the batch as JSON text.
    (void)outcome.announced->dump();
    std::vector<std::string> announced;
    for (const auto& item : *outcome.announced) {
        check(item.is_string());
        const auto& href = item.get_ref<const std::string&>();
        auto url = Url::parse(href);
        check(url && url->href() == href);
        bool configured = false;
        for (const auto& scheme : schemes) configured = configured || lower(scheme) == url->scheme();
        check(configured);
        announced.push_back(href);
    }
    check(outcome.current == announced);
    const auto again = receive(schemes, announced);
    check(again.current == announced);
    return 0;
}
