/*
 * Turns a scheme request into an IpcRequest through two entry points that must run in order on the
 * same object. parse_scheme_headers fills in the command, key, origin, both ids and the headers to
 * pass on; read_scheme_rest then adds the document token and the body. The key is only copied
 * here, so comparing it between the two steps is the caller's work. Each step returns at its first
 * failure, which makes the order of the checks decide the message that comes back.
 */
#include "bridge/scheme_request.h"

#include <charconv>

#include "base/headers.h"
#include "base/hex.h"
#include "web/url.h"

namespace tessik::bridge {

namespace {

// Header values a page can send are bytes; only visible ASCII and tab count
// as text here.
bool is_printable(std::string_view value) {
    for (unsigned char c : value) {
        if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
    }
    return true;
}

Expected<std::string> text_header(const shell::SchemeRequest& request, std::string_view name) {
    auto value = request.header(name);
    if (!value) return fail("missing " + std::string(name) + " header");
    if (!is_printable(*value)) return fail(std::string(name) + " header value must be a string");
    return *value;
}

// Goes through text_header first, so a missing header, an unprintable value and a value that is no
// number each fail with their own message.
Expected<std::uint32_t> id_header(const shell::SchemeRequest& request, std::string_view name) {
    auto text = text_header(request, name);
    if (!text) return unexpected(text.error());
    auto id = parse_callback_id(*text);
    if (!id) return fail(std::string(name) + " header value must be a numeric string");
    return *id;
}

// A '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the '%', so a final "%4" is copied as it stands. Decoding is
        // a single pass: "%7C" becomes "|", but "%257C" becomes "%7C" and is not decoded again.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = base::hex_digit_value(text[i + 1]);
            int low = base::hex_digit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// "ipc://localhost/plugin%3Aapp%7Cversion?x" → "plugin:app|version".
std::string command_of(std::string_view url) {
    auto scheme_end = url.find("://");
    std::string_view rest = scheme_end == std::string_view::npos ? url : url.substr(scheme_end + 3);
    auto path_start = rest.find('/');
    if (path_start == std::string_view::npos) return {};
    std::string_view path = rest.substr(path_start + 1);
    // Query and fragment are cut off before decoding, so an escaped "%3F" stays part of the
    // command instead of ending it.
    path = path.substr(0, path.find_first_of("?#"));
    return percent_decode(path);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool is_type(std::string_view content_type, std::string_view expected) {
    // Parameters after the first ';' do not count: "Application/JSON; charset=utf-8" matches
    // "application/json".
    std::string_view essence = trim(content_type.substr(0, content_type.find(';')));
    return base::equals_ignoring_ascii_case(essence, expected);
}

// Judged with the other headers, so that only a body of a type it can read
// is ever read.
Status check_content_type(const std::optional<std::string>& content_type) {
    // Keep this list in step with read_body, which takes whatever is not an octet stream for JSON;
    // a type added only here would be parsed as JSON.
    if (content_type && (is_type(*content_type, "application/octet-stream") ||
                         is_type(*content_type, "application/json"))) {
        return {};
    }
    return fail("content type " + content_type.value_or("(none)") + " is not implemented");
}

Expected<Payload> read_body(const std::string& content_type, std::vector<std::uint8_t> body) {
    if (is_type(content_type, "application/octet-stream")) return Payload{std::move(body)};
    // Empty text is not valid JSON and would fail in the parser, so a request without a body reads
    // as an empty object.
    if (body.empty()) return Payload{Json::object()};
    // The parser throws on malformed text; the catch turns that into an ordinary error carrying
    // the parser's message.
    try {
        return Payload{Json::parse(body.begin(), body.end())};
    } catch (const Json::exception& error) {
        return fail(error.what());
    }
}

}  // namespace

// Compares without regard to case, as HTTP header names require. parse_scheme_headers relies on it
// to hold both values back from the headers it passes on.
bool is_bridge_secret_header(std::string_view name) {
    return base::equals_ignoring_ascii_case(name, invoke_key_header) ||
           base::equals_ignoring_ascii_case(name, document_header);
}

std::optional<std::uint32_t> parse_callback_id(std::string_view text) {
    // Only one '+' is taken off, so "+7" gives 7 while "++7" fails the digit test below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: "12a" stops before the end of the text, and "4294967296" does not
    // fit 32 bits and sets the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Expected<IpcRequest> parse_scheme_headers(const shell::SchemeRequest& request) {
    IpcRequest parsed;
    parsed.command = command_of(request.url);

    auto key = text_header(request, invoke_key_header);
    if (!key) return unexpected(key.error());
    parsed.invoke_key = std::move(*key);

    auto origin = request.header("Origin");
    if (!origin) return fail("missing Origin header");
    if (!is_printable(*origin)) return fail("Origin header value must be a string");
    // The parsed URL is thrown away; it serves as a check only, and the origin is kept as the text
    // that came in.
    if (!web::Url::parse(*origin)) return fail("Origin header is not a valid URL");
    parsed.origin = *origin;

    auto callback = id_header(request, callback_header);
    if (!callback) return unexpected(callback.error());
    parsed.callback = *callback;
    auto error = id_header(request, error_header);
    if (!error) return unexpected(error.error());
    parsed.error = *error;

    if (auto known = check_content_type(request.header("Content-Type")); !known) return unexpected(known.error());

    for (const auto& [name, value] : request.headers) {
        if (!is_bridge_secret_header(name)) parsed.headers.emplace_back(name, value);
    }
    return parsed;
}

Status read_scheme_rest(const shell::SchemeRequest& request, IpcRequest& parsed) {
    auto document = text_header(request, document_header);
    if (!document) return unexpected(document.error());
    // Stored before the body is read, so after a failure below parsed is only partly filled and
    // must not be used as a complete request.
    parsed.document = std::move(*document);
    auto bytes = request.read_body();
    if (!bytes) return unexpected(bytes.error());
    // The header step has seen a content type it knows.
    auto body = read_body(request.header("Content-Type").value_or(""), std::move(*bytes));
    if (!body) return unexpected(body.error());
    parsed.body = std::move(*body);
    return {};
}

}  // namespace tessik::bridge
