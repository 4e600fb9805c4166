/*
 * Runs the launcher against a throwaway shell script instead of the real system tool. Each test
 * gets its own temporary folder; stand_in() writes the script there, and open() on an OpenTool
 * with that path starts it. The script appends its arguments to a log, which recorded() reads back
 * line by line. Nothing but the script creates the log, so a missing log shows that the script
 * never ran.
 */
#include "shell/macos/open_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tessik::shell::macos {
namespace {

namespace fs = std::filesystem;

// Stands in for the system tool: a script that records its arguments, one a
// line, and then ends the way the test asks.
class OpenToolTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the real name over the X's in place, so it needs a writable buffer, and
        // m_folder can be set only afterwards.
        std::string pattern = (fs::temp_directory_path() / "tessik-open-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_log = m_folder / "argv.log";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string stand_in(const std::string& ending) {
        const fs::path tool = m_folder / "open";
        // printf reuses its format for each argument, so "-a" and "Preview" give two lines. The
        // temporary stream closes at the end of this statement, before the script can be run.
        std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << m_log.string() << "'\n" << ending << "\n";
        fs::permissions(tool, fs::perms::owner_all);
        return tool.string();
    }

    std::vector<std::string> recorded() const {
        std::vector<std::string> lines;
        std::ifstream log(m_log);
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }
    bool tool_ran() const { return fs::exists(m_log); }

    fs::path m_folder;
    fs::path m_log;
};

TEST_F(OpenToolTest, PassesTheTargetAfterTheOptionsAsOneArgument) {
    struct Case {
        std::string target;
        std::optional<std::string> program;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The default handler.
        {"https://example.test/", std::nullopt, {"--", "https://example.test/"}},
        // A named application goes before the separator.
        {"/tmp/some file.pdf", "Preview", {"-a", "Preview", "--", "/tmp/some file.pdf"}},
        // Targets that a tool without "--" would read as options.
        {"-n", std::nullopt, {"--", "-n"}},
        {"--", std::nullopt, {"--", "--"}},
        {"-a", "Safari", {"-a", "Safari", "--", "-a"}},
        // Query, fragment and a space stay in the one argument.
        {"https://example.test/a b?q=1&r=%2F#frag", std::nullopt, {"--", "https://example.test/a b?q=1&r=%2F#frag"}},
    };
    OpenTool tool(stand_in("exit 0"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The script appends, so the previous case's lines have to go first. On the first pass
        // there is no log, which remove() accepts.
        fs::remove(m_log);
        EXPECT_TRUE(tool.open(c.target, c.program).has_value());
        EXPECT_EQ(recorded(), c.expected);
        EXPECT_EQ(OpenTool::arguments(c.target, c.program), c.expected);
    }
}

TEST_F(OpenToolTest, ReportsAToolThatDoesNotSucceed) {
    struct Case {
        std::string ending;
        std::string target;
        std::optional<std::string> program;
        std::string failure;  // after the tool's path
    };
    // The message escapes quotes and backslashes: the second target is really a "b"\c. In the
    // third case $$ is the script's own process id, so it dies by signal 9 and has no exit status.
    const Case cases[] = {
        {"exit 1", "nosuchscheme:x", std::nullopt, R"( "--" "nosuchscheme:x" failed with exit status: 1)"},
        {"exit 7", "a \"b\"\\c", "No App", R"( "-a" "No App" "--" "a \"b\"\\c" failed with exit status: 7)"},
        {"kill -9 $$", "x", std::nullopt, R"( "--" "x" failed with signal: 9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        const std::string path = stand_in(c.ending);
        auto result = OpenTool(path).open(c.target, c.program);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message, "Launcher \"" + path + "\"" + c.failure);
    }
}

TEST_F(OpenToolTest, ReportsTheSystemErrorWhenTheToolCannotStart) {
    EXPECT_EQ(OpenTool((m_folder / "missing").string()).open("x", std::nullopt).error().message,
              "No such file or directory");

    const std::string not_executable = stand_in("exit 0");
    // This replaces the permissions, taking away the execute bit that stand_in() set, so the file
    // is found but cannot be started.
    fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(OpenTool(not_executable).open("x", std::nullopt).error().message, "Permission denied");
    EXPECT_FALSE(tool_ran());
}

TEST_F(OpenToolTest, RefusesTextsWithANulByteWithoutRunningTheTool) {
    OpenTool tool(stand_in("exit 0"));
    // The length is explicit because a plain literal would end at the NUL: 21 characters of
    // address, the NUL and "-x" make 24.
    EXPECT_FALSE(tool.open(std::string("https://example.test/\0-x", 24), std::nullopt).has_value());
    EXPECT_FALSE(tool.open("https://example.test/", std::string("Safari\0x", 8)).has_value());
    EXPECT_FALSE(tool_ran());
}

}  // namespace
}  // namespace tessik::shell::macos
