#include "shell/xdg_autostart.h"

#include <string_view>

#include "base/atomic_file.h"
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

XdgAutostartStore::XdgAutostartStore(std::filesystem::path config_home, const std::string& name)
    : m_path(std::move(config_home) / "autostart" / (name + ".desktop")) {}

Status XdgAutostartStore::write(const LoginEntry& entry) {
    if (auto valid = entry_file::check_entry(entry); !valid) return valid;
    if (auto folder = entry_file::ensure_folder(m_path.parent_path(), 0700, entry_file::Parents::create); !folder) {
        return folder;
    }
    return base::write_file_atomically(m_path, xdg_autostart_entry(entry));
}

Status XdgAutostartStore::remove() { return entry_file::remove(m_path); }

Expected<bool> XdgAutostartStore::exists() { return entry_file::exists(m_path); }

Expected<std::optional<std::string>> XdgAutostartStore::read() { return entry_file::read(m_path); }

}  // namespace tessik::shell
