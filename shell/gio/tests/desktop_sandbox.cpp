/*
 * Builds a throwaway desktop under a temporary folder, points the environment at it, and collects
 * what the handlers launched there received. A launch travels through the file system: GIO runs
 * the entry's Exec line, the script writes its arguments to a hidden file and renames it, and
 * wait_for_launches() polls for the renamed files and splits them into lines. An argument that
 * holds a newline would therefore read as two.
 */
#include "shell/gio/tests/desktop_sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tessik::shell::gio {

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The entry's name is passed ahead of the URI, so a record tells which application ran: "recorder"
// on the first line, the link on the second. The script path goes in unquoted and so must hold no
// space.
std::string desktop_entry(const std::string& name, const fs::path& script, const std::string& mime_types) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + script.string() + " " + name +
           " %u\nMimeType=" + mime_types + "\n";
}

}  // namespace

DesktopSandbox& DesktopSandbox::instance() {
    static DesktopSandbox sandbox;
    return sandbox;
}

DesktopSandbox::DesktopSandbox() {
    std::string pattern = (fs::temp_directory_path() / "tessik-gio-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    m_home = m_root / "home";
    m_config_home = m_root / "config";
    m_launches = m_root / "launches";
    const fs::path data_home = m_root / "data";
    fs::create_directories(m_home);
    fs::create_directories(m_config_home);
    fs::create_directories(m_root / "system-data");
    fs::create_directories(m_root / "system-config");
    fs::create_directories(m_launches);

    // Each launch appears in one rename, so a reader never sees half of it.
    const fs::path script = m_root / "record.sh";
    const std::string folder = "'" + m_launches.string() + "'";
    // For shell process 4242 the text goes to .4242, which then becomes 4242.launch in the same
    // folder, so that mv is a plain rename. Without arguments printf still writes one empty line.
    write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + folder + "/.$$ && mv " + folder + "/.$$ " + folder +
                           "/$$.launch\n");
    fs::permissions(script, fs::perms::owner_all);

    const std::string handled =
        "x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;text/plain;application/octet-stream;";
    write_file(data_home / "applications" / "recorder.desktop", desktop_entry("recorder", script, handled));
    write_file(data_home / "applications" / "viewer.desktop", desktop_entry("viewer", script, "text/html;"));
    write_file(data_home / "applications" / "mimeapps.list",
               "[Default Applications]\n"
               "x-scheme-handler/https=recorder.desktop\n"
               "x-scheme-handler/http=recorder.desktop\n"
               "x-scheme-handler/mailto=recorder.desktop\n"
               "text/plain=recorder.desktop\n"
               "application/octet-stream=recorder.desktop\n");

    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_config_home.c_str(), 1);
    // Empty folders rather than unset variables, which would fall back to system paths such as
    // /usr/share and /etc/xdg.
    setenv("XDG_DATA_DIRS", (m_root / "system-data").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (m_root / "system-config").c_str(), 1);
    // Launch notices go to the session bus; without one GIO must not try to
    // start a bus of its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    unsetenv("GIO_USE_PORTALS");
}

DesktopSandbox::~DesktopSandbox() {
    // A failed removal must not throw out of a destructor.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void DesktopSandbox::forget_launches() const {
    // Hidden, half-written records go too. A handler still running can add its record afterwards,
    // so wait for a launch before forgetting it.
    for (const auto& entry : fs::directory_iterator(m_launches)) fs::remove(entry.path());
}

std::optional<std::vector<std::vector<std::string>>> DesktopSandbox::wait_for_launches(std::size_t count) const {
    // GIO starts the handler and returns; the handler runs on its own time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_launches)) {
            if (entry.path().extension() == ".launch") found.push_back(entry.path());
        }
        // More than count may have come; all are returned, in the folder's own order and not that
        // of launching.
        if (found.size() >= count) {
            std::vector<std::vector<std::string>> launches;
            for (const auto& path : found) {
                std::vector<std::string> lines;
                std::ifstream file(path);
                for (std::string line; std::getline(file, line);) lines.push_back(line);
                launches.push_back(std::move(lines));
            }
            return launches;
        }
        // Checked after the scan, so a record that came during the last sleep still counts.
        if (std::chrono::steady_clock::now() > give_up) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace tessik::shell::gio
