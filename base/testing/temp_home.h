#pragma once

// Points HOME and XDG_CONFIG_HOME at a fresh folder for one test and puts
// the old values back afterwards, so real files are read and written
// without touching the user's own.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace tessik::base::testing_support {

class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        set(value);
    }
    ~ScopedVariable() { set(m_old); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

    const char* m_name;
    std::optional<std::string> m_old;
};

class TempHome {
public:
    TempHome()
        : m_path(make_path()),
          m_home("HOME", m_path.string()),
          m_config("XDG_CONFIG_HOME", (m_path / "config").string()) {}
    ~TempHome() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path config() const { return m_path / "config"; }

private:
    static std::filesystem::path make_path() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessik-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }

    std::filesystem::path m_path;
    ScopedVariable m_home;
    ScopedVariable m_config;
};

}  // namespace tessik::base::testing_support
