/*
 * Checks how a command reads typed arguments out of its JSON body, and the error texts a page gets
 * when it cannot. Each test builds a Call around a body and asks its context for a value, either
 * required or optional.
 */
#include <gtest/gtest.h>

#include "bridge/command.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

namespace {

// Owns both the shell and the request, so that they outlive every context made from them.
struct Call {
    shell::fake::FakeShell shell;
    InvokeRequest request;
    explicit Call(Json body) {
        request.plugin = "window-state";
        request.command = "restore_state";
        request.body = std::move(body);
    }
    CommandContext context() { return CommandContext(request, shell); }
};

}  // namespace

TEST(CommandArguments, NumbersMustFitTheirTypeExactly) {
    struct Case {
        const char* json;
        bool accepted;
    };
    // Nothing is wrapped, rounded or converted to fit: 4294967295 is the largest value accepted,
    // and even 1e3 is refused, although it equals 1000, because JSON parses it as a floating-point
    // number.
    const Case cases[] = {
        {"0", true},
        {"4294967295", true},
        {"4294967296", false},  // would wrap to 0
        {"-1", false},          // would wrap to 4294967295
        {"1.5", false},         // would be cut to 1
        {"1e3", false},
        {"\"7\"", false},
        {"true", false},
    };
    for (const auto& c : cases) {
        Call call(Json::parse(std::string(R"({"flags":)") + c.json + "}"));
        auto value = call.context().optional<std::uint32_t>("flags");
        EXPECT_EQ(value.has_value(), c.accepted) << c.json;
        if (!value) {
            EXPECT_EQ(value.error().message.rfind("invalid args `flags` for command `restore_state`: ", 0), 0u)
                << value.error().message;
        }
    }
    // The signed range is not symmetric: -2147483648 fits 32 bits, while 2147483648 is one past
    // the largest value.
    Call signed_call(Json::parse(R"({"x":-2147483648,"y":2147483648})"));
    EXPECT_TRUE(signed_call.context().required<std::int32_t>("x"));
    EXPECT_FALSE(signed_call.context().required<std::int32_t>("y"));
}

TEST(CommandArguments, MissingAndNullAreTold) {
    Call call(Json::parse(R"({"label":null,"other":1})"));
    // A key that is there but null counts as missing, not as a value of the wrong type.
    auto missing = call.context().required<std::string>("label");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "command restore_state missing required key label");
    auto absent = call.context().optional<std::string>("nothing");
    ASSERT_TRUE(absent);
    // There are two layers here: the outer result says that reading went well, the inner optional
    // that no value was given.
    EXPECT_FALSE(absent->has_value());
    auto wrong = call.context().required<std::string>("other");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message.rfind("invalid args `other` for command `restore_state`: ", 0), 0u);
}

}  // namespace tessik::bridge
