/*
 * Decides whether a path may be opened under a scope. The path is first brought to canonical form,
 * then matched against the deny patterns and after them the allow patterns. Both kinds go through
 * resolve_path_pattern, which replaces a leading variable with its folder in the same canonical
 * form, so that links in either do not hide a match.
 */
#include "services/opener/path_scope.h"

#include <system_error>

#include "web/glob.h"

namespace tessik::services::opener {

namespace {

// Keeps characters of a real folder name from acting as wildcards: a folder "/home/a[1]" becomes
// "/home/a\[1\]".
std::string glob_escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Resolves links and ".." in the part that exists and accepts a missing tail, so a path need not
// exist to be checked.
std::optional<std::filesystem::path> canonical_form(const std::filesystem::path& path) {
    std::error_code failure;
    auto canonical = std::filesystem::weakly_canonical(path, failure);
    if (failure) return std::nullopt;
    return canonical;
}

// Stops at one character, so the root "/" does not become empty.
std::string without_trailing_separators(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

Unexpected<Error> refusal(const std::string& path, const std::optional<std::string>& program) {
    std::string message = "Not allowed to open path " + path;
    if (program) message += " with " + *program;
    return fail(std::move(message));
}

}  // namespace

std::optional<std::string> resolve_path_pattern(std::string_view pattern, const BaseDirectories& folders) {
    if (!pattern.starts_with('$')) return std::string(pattern);
    const auto slash = pattern.find('/');
    const std::string_view name = pattern.substr(1, slash == std::string_view::npos ? slash : slash - 1);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : pattern.substr(slash);
    auto folder = folders ? folders(name) : std::nullopt;
    if (!folder || folder->empty()) return std::nullopt;
    auto canonical = canonical_form(*folder);
    if (!canonical) return std::nullopt;
    return glob_escaped(without_trailing_separators(canonical->string())) + std::string(rest);
}

Expected<std::filesystem::path> check_path(const OpenerScope& scope, const std::string& path,
                                           const std::optional<std::string>& program,
                                           const BaseDirectories& folders) {
    auto canonical = canonical_form(path);
    // Comes before the canonical form is read below, since that may be absent.
    if (path.empty() || !canonical) return refusal(path, program);
    const std::string text = canonical->string();

    for (const PathEntry& entry : scope.denied_paths) {
        auto pattern = resolve_path_pattern(entry.pattern, folders);
        // A deny pattern whose folder cannot be resolved refuses the path, because it is unknown
        // what it would have covered. An allow pattern in the same state simply grants nothing.
        if (!pattern || web::glob_match(*pattern, text)) return refusal(path, program);
    }
    for (const PathEntry& entry : scope.allowed_paths) {
        auto pattern = resolve_path_pattern(entry.pattern, folders);
        if (pattern && web::glob_match(*pattern, text) && entry.app.matches(program)) return *canonical;
    }
    return refusal(path, program);
}

}  // namespace tessik::services::opener
