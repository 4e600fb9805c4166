/*
 * Builds the whole HTML text of a built-in page from its kind, a product name, a host and a retry
 * link. builtin_page_html escapes the product and host first, page_text sets them into the wording
 * for the kind, and the pieces are then joined around the inline style. Both joining steps insert
 * strings as they stand, so each outside string has to be escaped once before it is inserted.
 */
#include "main_window/offline/builtin_pages.h"

#include "base/markup_escape.h"

namespace tessik::main_window {

namespace {

constexpr std::string_view style = R"(
:root { color-scheme: light dark; font-family: system-ui, sans-serif; }
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center; }
main { max-width: 32rem; padding: 2rem; text-align: center; }
.product { font-size: 0.9rem; letter-spacing: 0.05em; opacity: 0.7; }
h1 { font-size: 1.5rem; font-weight: 600; margin: 0.5rem 0 1rem; overflow-wrap: anywhere; }
p { line-height: 1.5; }
a.button { display: inline-block; margin-top: 1rem; padding: 0.5rem 1.5rem; border: 1px solid; border-radius: 0.3rem;
           color: inherit; text-decoration: none; }
)";

struct PageText {
    std::string heading;
    std::string explanation;
};

// Inside an element or a quoted attribute alike.
std::string escape_html(std::string_view text) { return base::escape_markup(text, base::QuoteEscaping::Escape); }

// Expects product and host already escaped, since they go straight into markup and the caller does
// not escape the result.
PageText page_text(BuiltinPageKind kind, const std::string& product, const std::string& host) {
    switch (kind) {
        case BuiltinPageKind::NotSecure:
            return {"The connection to " + host + " is not secure",
                    product + " could not make a secure connection to " + host +
                        ", so it loaded nothing from there. Check that the computer's date and time are "
                        "right, or try another network."};
        case BuiltinPageKind::ServerError:
            return {host + " is having trouble",
                    product + " will open as soon as " + host + " answers with the page again."};
        case BuiltinPageKind::Crashed:
            return {"The page from " + host + " keeps stopping",
                    product + " loaded it again, but it stopped each time. Try again when you are ready."};
        // Offline shares the return below the switch, which also covers a value outside the listed
        // kinds, so each path returns a text.
        case BuiltinPageKind::Offline:
            break;
    }
    return {"Can't reach " + host,
            product + " will open as soon as " + host + " can be reached again. Check the network connection."};
}

}  // namespace

std::string builtin_page_html(BuiltinPageKind kind, std::string_view product_name, std::string_view host,
                              std::string_view retry_url) {
    const std::string product = escape_html(product_name);
    const auto text = page_text(kind, product, escape_html(host));
    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    // Everything is blocked by default; inline styles need their own exception, or the style
    // element below would have no effect.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'\">";
    html += "<title>" + product + "</title><style>" + std::string(style) + "</style></head>\n<body><main>";
    html += "<div class=\"product\">" + product + "</div>";
    html += "<h1>" + text.heading + "</h1>";
    html += "<p>" + text.explanation + "</p>";
    // retry_url is still raw at this point; unescaped, a double quote in it would end the href
    // attribute early.
    html += "<a class=\"button\" role=\"button\" href=\"" + escape_html(retry_url) + "\">Try Again</a>";
    html += "</main></body></html>\n";
    return html;
}

}  // namespace tessik::main_window
