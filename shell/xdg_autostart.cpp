#include "shell/xdg_autostart.h"

#include <optional>
#include <string_view>

#include "base/atomic_file.h"
#include "base/home_dir.h"
#include "shell/entry_file.h"

namespace tessik::shell {

namespace {

// https://specifications.freedesktop.org/desktop-entry-spec/latest/value-types.html
// A string value keeps its backslashes only escaped, and a leading space
// only as "\s"; control characters never get this far.
std::string string_value(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            out += "\\\\";
        } else if (i == 0 && text[i] == ' ') {
            out += "\\s";
        } else {
            out += text[i];
        }
    }
    return out;
}

// https://specifications.freedesktop.org/desktop-entry-spec/latest/exec-variables.html
// An argument with a reserved character is quoted, with '"', '`', '$' and
// '\' escaped inside the quotes; '%' always doubles so that it is never
// taken for a field code.
std::string exec_argument(std::string_view argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    if (quote) out += '"';
    return out;
}

// What GLib's key file reader takes as blank around keys and values
// (g_ascii_isspace): a vertical tab is not.
constexpr std::string_view blank = " \t\n\f\r";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// A boolean as g_key_file_get_boolean reads it: "true" or "1", "false" or
// "0"; anything else is an error, which its callers take as false.
bool reads_true(std::optional<std::string_view> value) { return value && (*value == "true" || *value == "1"); }

}  // namespace

std::string xdg_autostart_entry(const LoginEntry& entry) {
    std::string exec = exec_argument(entry.program.string());
    for (const auto& argument : entry.arguments) exec += ' ' + exec_argument(argument);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + string_value(entry.name) + "\n"
           "Exec=" + string_value(exec) + "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool xdg_autostart_switched_off(std::string_view text) {
    // As GLib reads the file: a key given twice has its last value, and a
    // group named twice is one group.
    std::optional<std::string_view> hidden;
    std::optional<std::string_view> enabled;
    bool in_main_group = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.starts_with('[')) {
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!in_main_group || equals == std::string_view::npos) continue;
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        if (key == "Hidden") hidden = value;
        if (key == "X-GNOME-Autostart-enabled") enabled = value;
    }
    // Session managers skip an entry that is hidden, or whose
    // X-GNOME-Autostart-enabled is there and does not read as true.
    return reads_true(hidden) || (enabled && !reads_true(enabled));
}

XdgAutostartStore::XdgAutostartStore(const std::string& name, FolderLookup config_home)
    : m_file_name(name + ".desktop"), m_config_home(std::move(config_home)) {}

FolderLookup XdgAutostartStore::default_config_home() { return base::xdg_config_home; }

Expected<std::filesystem::path> XdgAutostartStore::path() const {
    auto config_home = m_config_home();
    if (!config_home) return fail(no_home_directory);
    return *config_home / "autostart" / m_file_name;
}

Status XdgAutostartStore::write(const LoginEntry& entry) {
    if (auto valid = entry_file::check_entry(entry); !valid) return valid;
    // The entry doubles the '%' as it must, but GIO looks for the program by
    // the Exec line's first word before it expands "%%": an entry for such a
    // path would be there, and read as on, yet never start the program.
    if (entry.program.string().find('%') != std::string::npos) {
        return fail("a login entry cannot start a program whose path holds a '%': " + entry.program.string());
    }
    auto file = path();
    if (!file) return unexpected(file.error());
    if (auto folder = entry_file::ensure_folder(file->parent_path(), 0700, entry_file::Parents::create); !folder) {
        return folder;
    }
    // The temporary name ends in neither ".desktop" nor anything a session
    // manager reads, so a login during the write sees the old entry or none.
    return base::write_file_atomically(*file, xdg_autostart_entry(entry), 0644);
}

Status XdgAutostartStore::remove() {
    auto file = path();
    if (!file) return {};
    return entry_file::remove(*file);
}

Expected<bool> XdgAutostartStore::exists() {
    auto file = path();
    if (!file) return unexpected(file.error());
    return entry_file::exists(*file);
}

Expected<bool> XdgAutostartStore::enabled() {
    auto text = read();
    if (!text) return unexpected(text.error());
    return text->has_value() && !xdg_autostart_switched_off(**text);
}

Expected<std::optional<std::string>> XdgAutostartStore::read() {
    auto file = path();
    if (!file) return unexpected(file.error());
    return entry_file::read(*file);
}

}  // namespace tessik::shell
