#include "main_window/policy/download_name.h"

#include <gtest/gtest.h>

namespace tessik::main_window {
namespace {

TEST(DownloadFileName, IsTheTextAfterTheLastSlashWithoutLeadingDots) {
    struct Case {
        std::string proposed;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"/home/u/Downloads/report.pdf", "report.pdf"},
        {"relative/dir/report.pdf", "report.pdf"},
        {"report.pdf", "report.pdf"},
        {"/tmp/a\\b.txt", "a\\b.txt"},
        {"/tmp/ leading space", " leading space"},
        // Names that would point at a folder, or at nothing, are not names.
        {"", std::nullopt},
        {"/", std::nullopt},
        {"/tmp/dir/", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"/tmp/.", std::nullopt},
        {"/tmp/..", std::nullopt},
        // No name starts with a dot: no download is hidden, nor lands on a
        // dot file that a shell or a program reads.
        {".bash_aliases", "bash_aliases"},
        {"/home/u/.profile", "profile"},
        {"..x", "x"},
        {".config.json", "config.json"},
        {"...", std::nullopt},
        {"/tmp/....", std::nullopt},
        {"report.v2.pdf", "report.v2.pdf"},
        {"trailing.", "trailing."},
        // A NUL would end the name early in every system call.
        {std::string("/tmp/evil\0.pdf", 14), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        EXPECT_EQ(download_file_name(c.proposed), c.name);
    }
}

TEST(NumberedFileName, SplitsAtTheFirstDotAfterTheLeadingOnes) {
    struct Case {
        std::string name;
        std::uint64_t n;
        std::string numbered;
    };
    const Case cases[] = {
        {"report.pdf", 1, "report (1).pdf"},
        {"report.pdf", 12, "report (12).pdf"},
        {"archive.tar.gz", 1, "archive (1).tar.gz"},
        {"README", 1, "README (1)"},
        {".profile", 1, ".profile (1)"},
        {".config.json", 2, ".config (2).json"},
        {"..hidden", 1, "..hidden (1)"},
        {"trailing.", 1, "trailing (1)."},
        // Bytes that are not UTF-8 become U+FFFD, one per ill-formed run.
        {"caf\xE9.txt", 1, "caf\xEF\xBF\xBD (1).txt"},
        {"doc.t\xFF\xFEt", 1, "doc (1).t\xEF\xBF\xBD\xEF\xBF\xBDt"},
        {"cut\xE2\x82", 1, "cut\xEF\xBF\xBD (1)"},
        {"surrogate\xED\xA0\x80", 1, "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD (1)"},
        // Valid UTF-8 is kept as it is.
        {"r\xC3\xA9sum\xC3\xA9.pdf", 1, "r\xC3\xA9sum\xC3\xA9 (1).pdf"},
        {"\xF0\x9F\x93\x84.txt", 3, "\xF0\x9F\x93\x84 (3).txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbered_file_name(c.name, c.n), c.numbered);
    }
}

}  // namespace
}  // namespace tessik::main_window
