/*
 * Folds, joins and splits '/'-separated paths as plain text, so links are not followed and a
 * missing file is no error. Cutting into segments is the shared base: fold builds the normalised
 * body from them for normalize and resolve, while file_name takes the last one for extname and
 * basename. join glues its parts first and leaves the folding to normalize. dirname works on the
 * raw text, so it keeps "." and ".." as they stand.
 */
#include "bridge/path/path_text.h"

namespace tessik::bridge::path_text {

namespace {

std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The segments with "." dropped and ".." taking back the one before it;
// above the start, ".." stays only for a relative path.
std::string fold(std::string_view path, bool relative) {
    // Used as a stack. A kept ".." is never popped by the next one, so the relative "../../a"
    // stays whole; for an absolute path both are dropped, and the caller puts the root back in
    // front.
    std::vector<std::string_view> kept;
    for (auto part : segments(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (relative) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string folded;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) folded += '/';
        folded += kept[i];
    }
    return folded;
}

// The last part as the file system would name it: "." parts and trailing
// separators do not count; none when the path ends in "..".
std::optional<std::string> file_name(std::string_view path) {
    auto parts = segments(path);
    while (!parts.empty() && parts.back() == ".") parts.pop_back();
    if (parts.empty() || parts.back() == "..") return std::nullopt;
    return std::string(parts.back());
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    const bool absolute = is_absolute(path);
    const bool trailing = path.back() == '/';
    std::string folded = fold(path, !absolute);
    // Nothing left means the path folded back onto its start: "/.." gives "/", "a/../" gives "./"
    // and "a/.." gives ".".
    if (folded.empty()) {
        if (absolute) return "/";
        return trailing ? "./" : ".";
    }
    if (trailing) folded += '/';
    return absolute ? "/" + folded : folded;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return joined.empty() ? "." : normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, const std::string& cwd) {
    std::string resolved;
    bool absolute = false;
    // Each part goes in front of what is gathered so far, and the first absolute one ends the
    // walk: {"/x", "/a", "b", "../c"} builds "/a/b/../c/", which folds to "/a/c".
    for (auto part = parts.rbegin(); part != parts.rend() && !absolute; ++part) {
        if (part->empty()) continue;
        resolved = *part + "/" + resolved;
        absolute = is_absolute(*part);
    }
    if (!absolute) resolved = cwd + "/" + resolved;
    std::string folded = fold(resolved, false);
    return "/" + folded;
}

Expected<std::string> dirname(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return fail("Couldn't get the parent directory");
    const std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos) return std::string(".");
    // Steps over a run of separators, so "/a//b/" gives "/a"; reaching zero means only the root
    // lies above.
    std::size_t parent = slash;
    while (parent > 0 && path[parent - 1] == '/') --parent;
    if (parent == 0) return std::string("/");
    return std::string(path.substr(0, parent));
}

Expected<std::string> extname(std::string_view path) {
    auto name = file_name(path);
    // Only the last dot counts: "a.tar.gz" gives "gz", and "a." gives an empty extension, not an
    // error.
    const std::size_t dot = name ? name->rfind('.') : std::string::npos;
    if (dot == std::string::npos || dot == 0) return fail("Couldn't get the extension of the file");
    return name->substr(dot + 1);
}

Expected<std::string> basename(std::string_view path, const std::optional<std::string>& ext) {
    auto name = file_name(path);
    if (!name) return fail("Couldn't get the basename");
    if (ext && !ext->empty() && name->size() > ext->size() && name->ends_with(*ext)) {
        name->resize(name->size() - ext->size());
    }
    return *name;
}

}  // namespace tessik::bridge::path_text
