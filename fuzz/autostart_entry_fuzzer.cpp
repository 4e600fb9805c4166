// The autostart entry lives in the user's configuration, where desktop
// settings and the user edit it; session managers read it with GLib's key
// file reader. Two inputs in one target:
//  - without a NUL byte: the text of an entry. Where the text is UTF-8 and
//    GLib reads it as a key file, the program must say it is switched off exactly when a
//    session manager would skip it (Hidden true, or
//    X-GNOME-Autostart-enabled present and not true, in [Desktop Entry]).
//  - with NUL bytes: name, program and arguments of a login entry,
//    separated by NUL. An entry the store takes must write a file that GLib
//    reads back as the same name and, through the Exec rules (shell
//    quoting, then "%%" for '%'), the same program and arguments, and that
//    is not switched off.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "shell/entry_file.h"
#include "shell/xdg_autostart.h"

namespace {

constexpr const char* group = "Desktop Entry";

void check(bool condition) {
    if (!condition) std::abort();
}

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

KeyFile load(std::string_view text) {
    KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) return nullptr;
    return file;
}

// What a session manager reads from a key file, as GDesktopAppInfo does:
// a boolean that is not "true", "false", "1" or "0" reads as false.
bool boolean(GKeyFile* file, const char* key) { return g_key_file_get_boolean(file, group, key, nullptr); }

bool skipped_at_login(GKeyFile* file) {
    if (boolean(file, "Hidden")) return true;
    return g_key_file_has_key(file, group, "X-GNOME-Autostart-enabled", nullptr) &&
           !boolean(file, "X-GNOME-Autostart-enabled");
}

void check_reading(std::string_view text) {
    const bool off = tessik::shell::xdg_autostart_switched_off(text);
    // Entries are UTF-8 text; how GLib steps over bytes that are not (it
    // skips continuation bytes after a group's ']') is no behaviour to copy.
    if (!tessik::base::is_valid_utf8(text)) return;
    auto file = load(text);
    if (!file || !g_key_file_has_group(file.get(), group)) return;
    check(off == skipped_at_login(file.get()));
}

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> parts;
    for (;;) {
        const auto end = text.find('\0');
        parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// Undoes the "%%" of an Exec argument; any other '%' is a field code.
std::string without_field_codes(const char* argument) {
    std::string out;
    for (const char* c = argument; *c; ++c) {
        if (*c == '%') {
            check(c[1] == '%');
            ++c;
        }
        out += *c;
    }
    return out;
}

void check_writing(std::string_view input) {
    auto fields = split(input);
    tessik::shell::LoginEntry entry;
    entry.name = fields[0];
    entry.program = fields.size() > 1 ? fields[1] : "";
    if (fields.size() > 2) entry.arguments.assign(fields.begin() + 2, fields.end());
    if (!tessik::shell::entry_file::check_entry(entry)) return;

    const auto text = tessik::shell::xdg_autostart_entry(entry);
    check(!tessik::shell::xdg_autostart_switched_off(text));
    auto file = load(text);
    check(file && !skipped_at_login(file.get()));

    gchar* name = g_key_file_get_string(file.get(), group, "Name", nullptr);
    check(name && name == entry.name);
    g_free(name);

    gchar* exec = g_key_file_get_string(file.get(), group, "Exec", nullptr);
    check(exec != nullptr);
    gchar** argv = nullptr;
    const bool parsed = g_shell_parse_argv(exec, nullptr, &argv, nullptr);
    g_free(exec);
    check(parsed);
    std::vector<std::string> command;
    for (gchar** argument = argv; *argument; ++argument) command.push_back(without_field_codes(*argument));
    g_strfreev(argv);
    std::vector<std::string> expected{entry.program.string()};
    expected.insert(expected.end(), entry.arguments.begin(), entry.arguments.end());
    check(command == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') == std::string_view::npos) {
        check_reading(text);
    } else {
        check_writing(text);
    }
    return 0;
}
