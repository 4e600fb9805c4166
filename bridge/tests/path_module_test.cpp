/*
 * Checks path handling in three layers: the text functions that work on strings alone, the lookup
 * of numbered directories, and the "path" module's commands that expose both to a page. The text
 * and directory tests are tables of inputs and expected results, with the working folder and known
 * folders passed in, so nothing depends on the machine's own folders. The command tests go through
 * ModuleCall and check argument names, answers and the wording of refusals.
 */
#include <gtest/gtest.h>

#include "bridge/path/path_module.h"
#include "bridge/path/path_text.h"
#include "module_call.h"

namespace tessik::bridge {

namespace {

using testing::ModuleCall;

// One row of a table. A loop whose table holds a nullptr must test expected before comparing,
// since comparing a std::string with a null pointer is undefined.
struct TextCase {
    const char* input;
    const char* expected;  // nullptr: an error
};

}  // namespace

TEST(PathText, Normalize) {
    // In "../a/../../b" the first ".." has nothing to cancel and stays, the second cancels "a",
    // the third stays again, and "b" follows, giving "../../b". With a root in front there is
    // nothing to climb to, so "/../a" is just "/a". When everything cancels out, as in "a/..", the
    // result is "." and not an empty string.
    const TextCase cases[] = {
        {"", "."},
        {"/", "/"},
        {"a/b/../c", "a/c"},
        {"/a//b/./c/", "/a/b/c/"},   // the trailing separator stays
        {"/../a", "/a"},             // nothing is above the root
        {"../a/../../b", "../../b"},  // a relative path may climb
        {"./", "./"},
        {"a/..", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(path_text::normalize(c.input), c.expected) << c.input;
}

TEST(PathText, JoinNormalisesWhatItJoins) {
    struct Case {
        std::vector<std::string> parts;
        const char* expected;
    };
    // "/a", "b" and "../c" make "/a/b/../c", where ".." cancels "b" and leaves "/a/c". A list with
    // nothing in it and a list of empty parts both give ".", as normalising an empty path does.
    const Case cases[] = {
        {{"/a", "b", "../c"}, "/a/c"},
        {{"a", "", "b/"}, "a/b/"},  // empty parts are skipped
        {{}, "."},
        {{"", ""}, "."},
        {{"/a", "/b"}, "/a/b"},  // a later absolute part does not restart
    };
    for (const auto& c : cases) EXPECT_EQ(path_text::join(c.parts), c.expected) << ::testing::PrintToString(c.parts);
}

TEST(PathText, ResolveStartsFromTheLastAbsolutePartOrTheWorkingFolder) {
    struct Case {
        std::vector<std::string> parts;
        const char* expected;
    };
    // In the second row "/z" discards "/x" and "y" before it, so only "w/" is added, unlike join,
    // which would keep them all. In the third, three climbs from "/x" pass the root and stop at
    // "/". With no absolute part, the working folder given in the call comes first, and an empty
    // list yields that folder itself.
    const Case cases[] = {
        {{"a", "b"}, "/home/u/a/b"},
        {{"/x", "y", "/z", "w/"}, "/z/w"},  // no trailing separator
        {{"/x", "../../.."}, "/"},
        {{}, "/home/u"},
        {{"a", ""}, "/home/u/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_text::resolve(c.parts, "/home/u"), c.expected) << ::testing::PrintToString(c.parts);
    }
}

TEST(PathText, Dirname) {
    // A single relative name has the parent ".", while the root and the empty path have none and
    // give no result. In "a//b" the doubled separator goes along with the last name, so the parent
    // is "a" and not "a/".
    const TextCase cases[] = {
        {"/a/b/c", "/a/b"},
        {"/a/b/c/", "/a/b"},  // trailing separators do not count
        {"/a", "/"},
        {"a", "."},
        {"a//b", "a"},
        {"/", nullptr},  // the root has no parent
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto parent = path_text::dirname(c.input);
        if (c.expected) {
            // ASSERT, because the next line dereferences the result.
            ASSERT_TRUE(parent) << c.input;
            EXPECT_EQ(*parent, c.expected) << c.input;
        } else {
            EXPECT_FALSE(parent) << c.input;
        }
    }
}

TEST(PathText, ExtnameHasNoDot) {
    // Only the text after the last dot of the last name counts: "archive.tar.gz" gives "gz". A
    // trailing separator is ignored first, so "/a/b.txt/" still gives "txt". A last component of
    // ".." is not a name and has no extension.
    const TextCase cases[] = {
        {"/a/file.html", "html"},
        {"archive.tar.gz", "gz"},
        {"/a/b.txt/", "txt"},
        {"/a/file", nullptr},
        {".profile", nullptr},  // a hidden file's name is no extension
        {"/a/..", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto ext = path_text::extname(c.input);
        if (c.expected) {
            ASSERT_TRUE(ext) << c.input;
            EXPECT_EQ(*ext, c.expected) << c.input;
        } else {
            EXPECT_FALSE(ext) << c.input;
        }
    }
}

TEST(PathText, Basename) {
    struct Case {
        const char* path;
        std::optional<std::string> ext;
        const char* expected;
    };
    // The suffix is removed only if the name ends with it and something remains: "app.conf" loses
    // ".conf", but the name ".conf" is kept whole. A final "." is passed over, so "/a/b/." is
    // named "b", while a final ".." gives no name at all.
    const Case cases[] = {
        {"/a/app.conf", std::nullopt, "app.conf"},
        {"/a/app.conf", ".conf", "app"},
        {"/a/app.conf", ".txt", "app.conf"},
        {"/a/.conf", ".conf", ".conf"},  // never stripped to nothing
        {"/a/b/", std::nullopt, "b"},
        {"/a/b/.", std::nullopt, "b"},
        {"/a/..", std::nullopt, nullptr},
        {"/", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        auto name = path_text::basename(c.path, c.ext);
        if (c.expected) {
            ASSERT_TRUE(name) << c.path;
            EXPECT_EQ(*name, c.expected) << c.path;
        } else {
            EXPECT_FALSE(name) << c.path;
        }
    }
}

TEST(PathText, IsAbsolute) {
    EXPECT_TRUE(path_text::is_absolute("/a"));
    EXPECT_FALSE(path_text::is_absolute("a/b"));
    EXPECT_FALSE(path_text::is_absolute(""));
    EXPECT_FALSE(path_text::is_absolute("./a"));
}

TEST(PathDirectories, ByTheClientLibrarysNumbers) {
    // Only some folders are named here; asking for one that was left out must give an error rather
    // than an empty path.
    shell::KnownFolders folders;
    folders.home = "/home/u";
    folders.config = "/home/u/.config";
    folders.data = "/home/u/.local/share";
    folders.cache = "/home/u/.cache";
    folders.download = "/home/u/Downloads";
    folders.temp = "/tmp";
    struct Case {
        int directory;
        const char* expected;  // nullptr: an error
    };
    // Numbers 13 to 17 are the application's own folders: the base folder with the identifier
    // added, as 13 is 3 plus "/com.example.app". On Linux 14 and 15 give the same path, and 17
    // adds "logs" beneath it. Number 20 is derived from the data folder, with no entry of its own
    // above. The last three rows, 0, 24 and -1, are numbers that name no folder.
    const Case cases[] = {
        {1, nullptr},  // no music folder named
        {2, "/home/u/.cache"},
        {3, "/home/u/.config"},
        {4, "/home/u/.local/share"},
        {7, "/home/u/Downloads"},
        {11, nullptr},  // no resources shipped
        {12, "/tmp"},
        {13, "/home/u/.config/com.example.app"},
        {14, "/home/u/.local/share/com.example.app"},
        {15, "/home/u/.local/share/com.example.app"},
        {16, "/home/u/.cache/com.example.app"},
        {17, "/home/u/.local/share/com.example.app/logs"},
        {20, "/home/u/.local/share/fonts"},
        {21, "/home/u"},
        {22, nullptr},  // no runtime folder named
        {0, nullptr},
        {24, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        auto folder = base_directory(shell::Platform::Linux, folders, "com.example.app", c.directory);
        if (c.expected) {
            ASSERT_TRUE(folder) << c.directory;
            EXPECT_EQ(*folder, c.expected) << c.directory;
        } else {
            EXPECT_FALSE(folder) << c.directory;
        }
    }
}

TEST(PathDirectories, AFileInsideMayNotClimbOut) {
    shell::KnownFolders folders;
    folders.data = "/d";
    const char* climb = "cannot traverse directory, rewrite the path without the use of `../`";
    // Directory 14 with data "/d" and identifier "id" has the base "/d/id". An empty file part
    // returns that base with no separator added. In "x/../../y" the first ".." only undoes "x" but
    // the second leaves the base, so it is refused although it starts inside.
    const TextCase cases[] = {
        {"", "/d/id"},
        {"x/y.json", "/d/id/x/y.json"},
        {"./x", "/d/id/x"},
        {"../x", nullptr},
        {"x/../../y", nullptr},
        {"x..y/..z", "/d/id/x..y/..z"},  // dots inside a name are no climb
    };
    for (const auto& c : cases) {
        auto path = resolve_directory(shell::Platform::Linux, folders, "id", 14, std::string(c.input));
        if (c.expected) {
            ASSERT_TRUE(path) << c.input;
            EXPECT_EQ(*path, c.expected) << c.input;
        } else {
            ASSERT_FALSE(path) << c.input;
            // The whole text is compared, so changing the wording in the module breaks this test.
            EXPECT_EQ(path.error().message, climb);
        }
    }
}

TEST(PathModule, CommandsTakeTheClientLibrarysArguments) {
    ModuleCall call;
    // The folders are set after ModuleCall has built its modules, so the commands must read them
    // from the shell when they run, not when the modules are made.
    call.shell.folders.data = "/home/u/.local/share";
    call.shell.folders.cwd = "/work";
    EXPECT_EQ(call.value("path", "resolve_directory", {{"directory", 14}}), "/home/u/.local/share/com.example.app");
    // The file part is optional: the call above leaves "path" out and gets the bare folder.
    EXPECT_EQ(call.value("path", "resolve_directory", {{"directory", 14}, {"path", "a.json"}}),
              "/home/u/.local/share/com.example.app/a.json");
    // The working folder comes from the shell here: "/work/a/../b" becomes "/work/b".
    EXPECT_EQ(call.value("path", "resolve", {{"paths", {"a", "../b"}}}), "/work/b");
    EXPECT_EQ(call.value("path", "normalize", {{"path", "/a/./b"}}), "/a/b");
    EXPECT_EQ(call.value("path", "join", {{"paths", {"/a", "b", "../c"}}}), "/a/c");
    EXPECT_EQ(call.value("path", "dirname", {{"path", "/a/b"}}), "/a");
    EXPECT_EQ(call.value("path", "extname", {{"path", "/a/b.png"}}), "png");
    EXPECT_EQ(call.value("path", "basename", {{"path", "/a/b.png"}, {"ext", ".png"}}), "b");
    EXPECT_EQ(call.value("path", "is_absolute", {{"path", "a"}}), false);
}

TEST(PathModule, WrongArgumentsAreRefusedClearly) {
    ModuleCall call;
    struct Case {
        const char* command;
        Json body;
        const char* error;
    };
    // The messages ending in ": " are prefixes, which is why the check uses starts_with; the
    // detail after them is left open. One wrong element refuses a whole list, a number written as
    // a string is not converted, and a null path is reported as missing, just like an absent one.
    const Case cases[] = {
        {"normalize", Json::object(), "command normalize missing required key path"},
        {"join", {{"paths", "/a"}}, "invalid args `paths` for command `join`: "},
        {"join", {{"paths", {"/a", 1}}}, "invalid args `paths` for command `join`: "},
        {"resolve_directory", {{"directory", "14"}}, "invalid args `directory` for command `resolve_directory`: "},
        {"basename", {{"path", "a"}, {"ext", 3}}, "invalid args `ext` for command `basename`: "},
        {"is_absolute", {{"path", nullptr}}, "command is_absolute missing required key path"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(call.error("path", c.command, c.body).starts_with(c.error)) << c.command << " " << c.body.dump();
    }
}

}  // namespace tessik::bridge
