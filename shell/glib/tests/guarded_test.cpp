/*
 * Checks that guarded() turns a throw into one log line and a fallback value, both inside a GLib
 * main loop and in a direct call. The fixture diverts the program log into a list for each test,
 * and the cases compare that list with what the callback did.
 */
#include "shell/glib/guarded.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/log.h"

namespace tessik::shell::glib {
namespace {

class GuardedTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::program_log().redirect([this](const std::string& line) { lines.push_back(line); });
    }
    // The diverted log holds this fixture's address, so it must be put back before the fixture
    // goes.
    void TearDown() override { base::program_log().redirect(base::standard_error_sink()); }

    std::vector<std::string> lines;
};

struct Source {
    int thrown = 0;  // 0: returns normally; 1: a std::exception; 2: something else
    bool ran_after = false;
};

// A callback as GLib runs it: from inside the loop's own C frames.
gboolean idle_callback(gpointer data) {
    auto* source = static_cast<Source*>(data);
    // The fallback removes the source; G_SOURCE_CONTINUE would run it again, and the loop that
    // drains the context would never end.
    return guarded("a test source", gboolean(G_SOURCE_REMOVE), [source]() -> gboolean {
        if (source->thrown == 1) throw std::runtime_error("the work broke");
        if (source->thrown == 2) throw 42;
        source->ran_after = true;
        return G_SOURCE_REMOVE;
    });
}

TEST_F(GuardedTest, ExceptionsInsideTheLoopAreContainedAndLoggedOnce) {
    struct Case {
        int thrown;
        const char* logged;
    };
    for (const Case& test : {Case{0, nullptr}, Case{1, "the work broke"}, Case{2, "unknown type"}}) {
        SCOPED_TRACE(test.thrown);
        lines.clear();
        GMainContext* context = g_main_context_new();
        Source source{test.thrown};
        GSource* idle = g_idle_source_new();
        g_source_set_callback(idle, idle_callback, &source, nullptr);
        g_source_attach(idle, context);
        // The context took its own reference on attaching.
        g_source_unref(idle);
        // The loop goes on after the exception: the source ran and is gone.
        while (g_main_context_iteration(context, FALSE)) {
        }
        EXPECT_FALSE(g_main_context_pending(context));
        g_main_context_unref(context);
        if (!test.logged) {
            EXPECT_TRUE(source.ran_after);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_FALSE(source.ran_after);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("a test source"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(test.logged), std::string::npos) << lines[0];
    }
}

TEST_F(GuardedTest, AValueComesBackOrTheFallback) {
    EXPECT_EQ(guarded("a value", -1, [] { return 7; }), 7);
    // bad_alloc takes the std::exception path. The return type is spelled out because a body that
    // only throws would deduce void.
    EXPECT_EQ(guarded("a value", -1, []() -> int { throw std::bad_alloc(); }), -1);
    // Only the throwing call may log.
    ASSERT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace tessik::shell::glib
