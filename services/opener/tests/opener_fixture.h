#pragma once

// The opener plugin on the fake shell and desktop: a command runs with the
// scope values its grant would hand it, and the test looks at what reached
// the launcher and the file manager.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "bridge/tests/run_command.h"
#include "bridge/plugin_context.h"
#include "services/opener/opener_plugin.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::shell::fake {

inline void PrintTo(const FakeLauncher::Open& open, std::ostream* out) {
    *out << "{" << open.target << ", " << (open.program ? *open.program : "(no program)") << "}";
}

}  // namespace tessik::shell::fake

namespace tessik::services::opener::testing_support {

using bridge::Json;

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A fresh folder, removed with everything in it afterwards. stem may hold
// characters a glob would read as its own.
class TempFolder {
public:
    explicit TempFolder(const std::string& stem = "tessik-opener-")
        : m_path(make((std::filesystem::temp_directory_path() / (stem + "XXXXXX")).string())) {}
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Creates the file, and its folders, under the folder.
    std::filesystem::path file(const std::string& relative) const {
        auto path = m_path / relative;
        std::filesystem::create_directories(path.parent_path());
        std::FILE* created = std::fopen(path.c_str(), "w");
        if (created) std::fclose(created);
        return path;
    }

private:
    static std::filesystem::path make(std::string pattern) {
        if (!mkdtemp(pattern.data())) std::abort();
        // The canonical form, as the commands compare and report it.
        return std::filesystem::canonical(pattern);
    }

    std::filesystem::path m_path;
};

class OpenerFixture : public ::testing::Test {
protected:
    explicit OpenerFixture(BaseDirectories folders = standard_base_directories(shell::Platform::Linux, "com.tessik.desktop.test"))
        : plugin(make_opener_plugin(std::move(folders))) {
        bridge::PluginContext context{shell, nullptr, nullptr, {}, std::nullopt, base::program_log()};
        context.desktop.launcher = launcher;
        context.desktop.file_manager = file_manager;
        EXPECT_TRUE(plugin.initialise(context).has_value());
    }

    bridge::CommandResult invoke(const std::string& command, Json body, permissions::ScopeValues scope = {}) {
        bridge::InvokeRequest request;
        request.plugin = "opener";
        request.command = command;
        request.body = std::move(body);
        request.window_label = "main";
        request.scope = std::move(scope);
        bridge::CommandContext context(request, shell);
        return bridge::testing::run_where_declared(plugin.commands.at(command), context, shell);
    }

    static std::string error_of(const bridge::CommandResult& result) {
        return result ? std::string("(succeeded)") : result.error().message;
    }

    shell::fake::FakeShell shell;
    std::shared_ptr<shell::fake::FakeLauncher> launcher = std::make_shared<shell::fake::FakeLauncher>();
    std::shared_ptr<shell::fake::FakeFileManager> file_manager = std::make_shared<shell::fake::FakeFileManager>();
    bridge::Plugin plugin;
};

}  // namespace tessik::services::opener::testing_support
