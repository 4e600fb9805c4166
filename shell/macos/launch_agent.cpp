/*
 * Keeps the login entry as a property list in the user's LaunchAgents folder. Each operation first
 * asks path(), which looks the home up anew, and then works on that one file through the
 * entry_file helpers. The file's name is fixed by the constructor, while the label inside it comes
 * from the entry being written.
 */
#include "shell/macos/launch_agent.h"

#include <string_view>

#include "base/atomic_file.h"
#include "base/home_dir.h"
#include "shell/entry_file.h"

namespace tessik::shell::macos {

namespace {

// Works in a single pass over the input, so the ampersand that begins an entity is not escaped a
// second time. Quotes can stay, as the result is only used as element text, never inside an
// attribute.
std::string xml_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string item(std::string_view value) { return "<string>" + xml_escaped(value) + "</string>"; }

}  // namespace

std::string launch_agent_plist(const LoginEntry& entry) {
    // launchd takes the first string of ProgramArguments as the program and the others as its
    // arguments, so the program has to lead and the order must hold.
    std::string program_arguments = item(entry.program.string());
    for (const auto& argument : entry.arguments) program_arguments += item(argument);
    // The agent has no associated bundles and no further keys.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           "  <dict>\n"
           "  <key>Label</key>\n"
           "  " + item(entry.name) + "\n"
           "  <key>AssociatedBundleIdentifiers</key>\n"
           "  <array></array>\n"
           "  <key>ProgramArguments</key>\n"
           "  <array>" + program_arguments + "</array>\n"
           "  <key>RunAtLoad</key>\n"
           "  <true/>\n"
           "  </dict>\n"
           "</plist>";
}

LaunchAgentStore::LaunchAgentStore(const std::string& name, FolderLookup home)
    : m_file_name(name + ".plist"), m_home(std::move(home)) {}

FolderLookup LaunchAgentStore::default_home() { return base::home_dir; }

Expected<std::filesystem::path> LaunchAgentStore::path() const {
    auto home = m_home();
    if (!home) return fail(no_home_directory);
    return *home / "Library" / "LaunchAgents" / m_file_name;
}

Status LaunchAgentStore::write(const LoginEntry& entry) {
    // Checked before the folder is made, so a refused entry leaves nothing behind on the disk.
    if (auto valid = entry_file::check_entry(entry); !valid) return valid;
    auto file = path();
    if (!file) return unexpected(file.error());
    if (auto folder = entry_file::ensure_folder(file->parent_path(), 0777, entry_file::Parents::must_exist);
        !folder) {
        return folder;
    }
    return base::write_file_atomically(*file, launch_agent_plist(entry));
}

Status LaunchAgentStore::remove() {
    auto file = path();
    // Without a home there is no file to take away, which counts as success; exists() and read()
    // report the same case as an error.
    if (!file) return {};
    return entry_file::remove(*file);
}

Expected<bool> LaunchAgentStore::exists() {
    auto file = path();
    if (!file) return unexpected(file.error());
    return entry_file::exists(*file);
}

Expected<std::optional<std::string>> LaunchAgentStore::read() {
    auto file = path();
    if (!file) return unexpected(file.error());
    return entry_file::read(*file);
}

}  // namespace tessik::shell::macos
