/*
 * Gives the page its path commands and maps base directory numbers to folders. A resolve_directory
 * call goes from the number through base_directory, which picks the platform's mapping, and then
 * takes in the optional path; the other commands pass their arguments on to path_text. Inside the
 * mapping an empty string means that there is no such folder, and base_directory turns it into an
 * error, so code that calls it never gets an empty folder as a success.
 */
#include "bridge/path/path_module.h"

#include "bridge/path/path_text.h"
#include "bridge/script_sources.h"

namespace tessik::bridge {

namespace {

// An empty folder stays empty, also through nested calls. Without this, an unknown data folder
// would give "/logs" or "/fonts" at the root of the file system instead of an error.
std::string under(const std::string& folder, const std::string& name) {
    return folder.empty() ? std::string() : folder + "/" + name;
}

std::string folder_for(const shell::KnownFolders& folders, const std::string& identifier, BaseDirectory directory) {
    switch (directory) {
        case BaseDirectory::Audio: return folders.music;
        case BaseDirectory::Cache: return folders.cache;
        case BaseDirectory::Config: return folders.config;
        // One data folder serves both kinds, here and for AppData and AppLocalData below.
        case BaseDirectory::Data:
        case BaseDirectory::LocalData: return folders.data;
        case BaseDirectory::Document: return folders.documents;
        case BaseDirectory::Download: return folders.download;
        case BaseDirectory::Picture: return folders.pictures;
        case BaseDirectory::Public: return folders.public_share;
        case BaseDirectory::Video: return folders.videos;
        // The program ships no files of its own to find.
        case BaseDirectory::Resource: return {};
        case BaseDirectory::Temp: return folders.temp;
        case BaseDirectory::AppConfig: return under(folders.config, identifier);
        case BaseDirectory::AppData:
        case BaseDirectory::AppLocalData: return under(folders.data, identifier);
        case BaseDirectory::AppCache: return under(folders.cache, identifier);
        // With a data folder of /home/u/.local/share and the identifier app, this gives
        // /home/u/.local/share/app/logs.
        case BaseDirectory::AppLog: return under(under(folders.data, identifier), "logs");
        case BaseDirectory::Desktop: return folders.desktop;
        case BaseDirectory::Executable: return folders.executables;
        case BaseDirectory::Font: return under(folders.data, "fonts");
        case BaseDirectory::Home: return folders.home;
        case BaseDirectory::Runtime: return folders.runtime;
        case BaseDirectory::Template: return folders.templates;
    }
    // A value without a case ends here, and base_directory reports it as an unknown path.
    return {};
}

// macOS keeps an application's files under ~/Library, as the login agent and
// the configuration folder do; the rest of the user's folders come from the
// desktop as on Linux.
std::string macos_folder_for(const shell::KnownFolders& folders, const std::string& identifier,
                             BaseDirectory directory) {
    // Both are empty when the home folder is unknown, and so is each folder built from them below.
    const std::string library = under(folders.home, "Library");
    const std::string support = under(library, "Application Support");
    switch (directory) {
        case BaseDirectory::Config:
        case BaseDirectory::Data:
        case BaseDirectory::LocalData: return support;
        case BaseDirectory::Cache: return under(library, "Caches");
        case BaseDirectory::AppConfig:
        case BaseDirectory::AppData:
        case BaseDirectory::AppLocalData: return under(support, identifier);
        case BaseDirectory::AppCache: return under(under(library, "Caches"), identifier);
        case BaseDirectory::AppLog: return under(under(library, "Logs"), identifier);
        case BaseDirectory::Font: return under(library, "Fonts");
        // No folder of these kinds on macOS.
        case BaseDirectory::Executable:
        case BaseDirectory::Runtime:
        case BaseDirectory::Template: return {};
        // A directory kind added to the enum lands in the desktop mapping unless it gets a case
        // above.
        default: return folder_for(folders, identifier, directory);
    }
}

// Looks at whole components between slashes, so "a/../b" and ".." climb while "a..b" and "..." do
// not. The loop also runs when start equals the size, which is the empty component after a
// trailing slash; the step past end then finishes it. For "a/..", the second round compares
// positions 2 to 4 and finds the climb.
bool climbs(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// For operations that cannot fail: the result, text or bool, goes straight into JSON. Those that
// return an Expected go through expected_text instead.
template <class T>
CommandResult with_path(CommandContext& context, T (*operation)(std::string_view)) {
    auto path = context.required<std::string>("path");
    if (!path) return unexpected(path.error());
    return Payload{Json(operation(*path))};
}

CommandResult expected_text(const Expected<std::string>& text) {
    if (!text) return unexpected(text.error());
    return Payload{Json(*text)};
}

}  // namespace

Expected<std::string> base_directory(shell::Platform platform, const shell::KnownFolders& folders,
                                     const std::string& identifier, int directory) {
    // The number comes from the page, so it is checked before the cast. Audio and Template must
    // stay the lowest and highest values of the enum, or valid numbers would be refused here.
    if (directory < static_cast<int>(BaseDirectory::Audio) || directory > static_cast<int>(BaseDirectory::Template)) {
        return fail("unknown base directory " + std::to_string(directory));
    }
    const auto kind = static_cast<BaseDirectory>(directory);
    std::string folder = platform == shell::Platform::MacOS ? macos_folder_for(folders, identifier, kind)
                                                           : folder_for(folders, identifier, kind);
    if (folder.empty()) return fail("unknown path");
    return folder;
}

Expected<std::string> resolve_directory(shell::Platform platform, const shell::KnownFolders& folders,
                                        const std::string& identifier, int directory,
                                        const std::optional<std::string>& path) {
    auto base = base_directory(platform, folders, identifier, directory);
    // A failed base goes back as the error, while a missing or empty path makes the base itself
    // the answer.
    if (!base || !path || path->empty()) return base;
    // Checks the text as given, before join or normalize sees it. So "a/../b" is refused as well,
    // although it would end up inside the base.
    if (climbs(*path)) return fail("cannot traverse directory, rewrite the path without the use of `../`");
    // An absolute path is returned without the base, but the base must still have been found for
    // the call to get this far.
    if (path_text::is_absolute(*path)) return path_text::normalize(*path);
    return path_text::join({*base, *path});
}

Plugin path_module(const std::string& identifier, shell::Platform platform) {
    Plugin plugin;
    plugin.name = "path";
    plugin.page_script = std::string(script_source(ScriptSource::Path));
    // The identifier and platform are captured by copy, because the command runs long after
    // path_module has returned.
    plugin.commands["resolve_directory"] = [identifier, platform](CommandContext& context) -> CommandResult {
        auto directory = context.required<int>("directory");
        if (!directory) return unexpected(directory.error());
        auto path = context.optional<std::string>("path");
        // Two layers come back: the outer one holds an error, the inner one says whether the page
        // gave a path at all. Only the outer one is checked here; resolve_directory deals with the
        // inner.
        if (!path) return unexpected(path.error());
        return expected_text(resolve_directory(platform, context.shell().known_folders(), identifier, *directory, *path));
    };
    plugin.commands["resolve"] = [](CommandContext& context) -> CommandResult {
        auto paths = context.required<std::vector<std::string>>("paths");
        if (!paths) return unexpected(paths.error());
        // Unlike join below, resolve is also given the current folder, which is read from the
        // shell when the command runs.
        return Payload{Json(path_text::resolve(*paths, context.shell().known_folders().cwd))};
    };
    plugin.commands["normalize"] = [](CommandContext& context) { return with_path(context, path_text::normalize); };
    plugin.commands["join"] = [](CommandContext& context) -> CommandResult {
        auto paths = context.required<std::vector<std::string>>("paths");
        if (!paths) return unexpected(paths.error());
        return Payload{Json(path_text::join(*paths))};
    };
    plugin.commands["dirname"] = [](CommandContext& context) -> CommandResult {
        auto path = context.required<std::string>("path");
        if (!path) return unexpected(path.error());
        return expected_text(path_text::dirname(*path));
    };
    plugin.commands["extname"] = [](CommandContext& context) -> CommandResult {
        auto path = context.required<std::string>("path");
        if (!path) return unexpected(path.error());
        return expected_text(path_text::extname(*path));
    };
    plugin.commands["basename"] = [](CommandContext& context) -> CommandResult {
        auto path = context.required<std::string>("path");
        if (!path) return unexpected(path.error());
        auto ext = context.optional<std::string>("ext");
        if (!ext) return unexpected(ext.error());
        // As in resolve_directory, ext is still an optional after the error check, so basename
        // itself sees whether an extension was given.
        return expected_text(path_text::basename(*path, *ext));
    };
    plugin.commands["is_absolute"] = [](CommandContext& context) { return with_path(context, path_text::is_absolute); };
    return plugin;
}

}  // namespace tessik::bridge
