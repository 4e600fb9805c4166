/*
 * Runs the open_url command through the plugin for a table of scopes and requests, and tests the
 * program rule by itself. Each table row becomes a test of its own: its JSON scope and request go
 * in, and either the fake launcher's list or the error text is compared. The cases that do not fit
 * the table, a failing launcher and malformed arguments, use a plain fixture. The last test calls
 * ProgramRule directly, with no plugin or scope, so a failure there points at the rule rather than
 * at the command around it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/opener/program_rule.h"
#include "services/opener/tests/opener_fixture.h"

namespace tessik::services::opener {
namespace {

using bridge::Json;
using testing_support::OpenerFixture;
using Open = shell::fake::FakeLauncher::Open;

// The query and fragment are there to be kept: rows that open this URL compare the whole text that
// reached the launcher.
constexpr const char* page = "https://a.example/p?q=1#f";

// One request and its outcome. A row sets either opened or error, and opened decides which of the
// two the test looks at.
struct UrlCase {
    const char* name;
    const char* allowed;  // JSON array of scope values
    const char* denied;
    std::string url;
    std::optional<std::string> with;
    // What reaches the launcher, or the refusal.
    std::optional<Open> opened;
    // Left empty in rows that open, where it is not read.
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup and so names the row in a failure message;
// without it the struct would be printed as raw bytes.
void PrintTo(const UrlCase& url_case, std::ostream* out) { *out << url_case.name; }

// The order matters, allowed first and denied second, since both lists have the same type and a
// swap would still compile.
permissions::ScopeValues scope_of(const char* allowed, const char* denied) {
    return {Json::parse(allowed).get<std::vector<Json>>(), Json::parse(denied).get<std::vector<Json>>()};
}

// Must stay above the table. Objects like this are initialised in the order they are defined in
// the file, and the rows copy its text.
const std::string refused = std::string("Not allowed to open url ") + page;

// In "deny_for_a_program_leaves_others" the deny glob matches the URL, but its rule wants
// "firefox" and the request names no program, so the entry as a whole does not match. The allow
// entry with `true` then lets the URL through. "deny_names_a_program" sends "firefox" under the
// same scope, and there the deny entry matches and wins.
const UrlCase url_cases[] = {
    {"no_entries", "[]", "[]", page, std::nullopt, std::nullopt, refused},
    {"path_entries_play_no_part", R"([{"path": "*"}])", "[]", page, std::nullopt, std::nullopt, refused},
    {"https_glob", R"([{"url": "https://*"}])", "[]", page, std::nullopt, Open{page, std::nullopt}, ""},
    // The glob covers the whole text, case and all.
    {"glob_is_whole_text", R"([{"url": "https://*"}])", "[]", "xhttps://a.example/", std::nullopt, std::nullopt,
     "Not allowed to open url xhttps://a.example/"},
    {"glob_is_case_sensitive", R"([{"url": "https://*"}])", "[]", "HTTPS://A.EXAMPLE/", std::nullopt, std::nullopt,
     "Not allowed to open url HTTPS://A.EXAMPLE/"},
    {"default_rule_refuses_a_program", R"([{"url": "https://*"}])", "[]", page, "firefox", std::nullopt,
     refused + " with firefox"},
    // The rule sees `with` as the page sent it.
    {"default_rule_refuses_in_app_browser", R"([{"url": "https://*"}])", "[]", page, "inAppBrowser", std::nullopt,
     refused + " with inAppBrowser"},
    {"true_takes_no_program", R"([{"url": "https://*", "app": true}])", "[]", page, std::nullopt,
     Open{page, std::nullopt}, ""},
    {"true_takes_a_program", R"([{"url": "https://*", "app": true}])", "[]", page, "firefox", Open{page, "firefox"},
     ""},
    // Then dropped: the default browser opens the URL.
    {"true_takes_in_app_browser", R"([{"url": "https://*", "app": true}])", "[]", page, "inAppBrowser",
     Open{page, std::nullopt}, ""},
    {"false_takes_nothing", R"([{"url": "https://*", "app": false}])", "[]", page, std::nullopt, std::nullopt,
     refused},
    {"false_takes_no_program_either", R"([{"url": "https://*", "app": false}])", "[]", page, "firefox",
     std::nullopt, refused + " with firefox"},
    {"string_takes_that_program", R"([{"url": "https://*", "app": "firefox"}])", "[]", page, "firefox",
     Open{page, "firefox"}, ""},
    {"string_refuses_another", R"([{"url": "https://*", "app": "firefox"}])", "[]", page, "chromium", std::nullopt,
     refused + " with chromium"},
    {"string_refuses_no_program", R"([{"url": "https://*", "app": "firefox"}])", "[]", page, std::nullopt,
     std::nullopt, refused},
    {"string_in_app_browser", R"([{"url": "https://*", "app": "inAppBrowser"}])", "[]", page, "inAppBrowser",
     Open{page, std::nullopt}, ""},
    {"deny_beats_allow", R"([{"url": "https://*", "app": true}])", R"([{"url": "https://a.example/*"}])", page,
     std::nullopt, std::nullopt, refused},
    {"deny_leaves_the_rest", R"([{"url": "https://*"}])", R"([{"url": "https://a.example/*"}])",
     "https://b.example/", std::nullopt, Open{"https://b.example/", std::nullopt}, ""},
    // A deny entry matches on its program rule too.
    {"deny_names_a_program", R"([{"url": "https://*", "app": true}])",
     R"([{"url": "https://*", "app": "firefox"}])", page, "firefox", std::nullopt, refused + " with firefox"},
    {"deny_for_a_program_leaves_others", R"([{"url": "https://*", "app": true}])",
     R"([{"url": "https://*", "app": "firefox"}])", page, std::nullopt, Open{page, std::nullopt}, ""},
    // What the shipped grant hands over: web, mail and telephone links only.
    {"default_urls_mail", R"([{"url": "mailto:*"}, {"url": "tel:*"}, {"url": "http://*"}, {"url": "https://*"}])",
     "[]", "mailto:a@b.example", std::nullopt, Open{"mailto:a@b.example", std::nullopt}, ""},
    {"default_urls_ftp", R"([{"url": "mailto:*"}, {"url": "tel:*"}, {"url": "http://*"}, {"url": "https://*"}])",
     "[]", "ftp://example.com/x", std::nullopt, std::nullopt, "Not allowed to open url ftp://example.com/x"},
    {"app_of_another_shape", R"([{"url": "https://*", "app": 3}])", "[]", page, std::nullopt, std::nullopt,
     "data did not match any variant of untagged enum Application"},
    // A deny entry that cannot be read lets nothing through.
    {"unreadable_deny_entry", R"([{"url": "https://*"}])", R"([{"url": 7}])", page, std::nullopt, std::nullopt,
     R"(invalid opener scope entry: {"url":7})"},
};

class OpenUrl : public OpenerFixture, public ::testing::WithParamInterface<UrlCase> {};

// The row's name becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Scope, OpenUrl, ::testing::ValuesIn(url_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(OpenUrl, FollowsTheScope) {
    const UrlCase& c = GetParam();
    Json body{{"url", c.url}};
    // An absent program is an absent key, which is what the default rule accepts.
    if (c.with) body["with"] = *c.with;
    auto result = invoke("open_url", body, scope_of(c.allowed, c.denied));
    if (c.opened) {
        ASSERT_TRUE(result) << error_of(result);
        // Success carries a JSON null back to the page, not the URL or a flag.
        EXPECT_TRUE(std::get<Json>(*result).is_null());
        // Each row gets a fresh fixture and launcher, so the list holds this request alone and
        // needs no clearing first.
        EXPECT_EQ(launcher->opened, std::vector<Open>{*c.opened});
    } else {
        EXPECT_EQ(error_of(result), c.error);
        EXPECT_TRUE(launcher->opened.empty());
    }
}

// Kept apart from OpenUrl, whose tests need a parameter that a TEST_F case does not have.
class OpenUrlCommand : public OpenerFixture {};

TEST_F(OpenUrlCommand, PassesTheLaunchersErrorOn) {
    // The inner quotes belong to the message, which must come back word for word with nothing put
    // in front of it.
    launcher->failure = Error{"Launcher \"/usr/bin/open\" \"--\" \"tel:1\" failed with exit status: 1"};
    auto result = invoke("open_url", {{"url", "tel:1"}}, scope_of(R"([{"url": "tel:*"}])", "[]"));
    EXPECT_EQ(error_of(result), "Launcher \"/usr/bin/open\" \"--\" \"tel:1\" failed with exit status: 1");
    // The fake records the request even when told to fail, which shows that the error came from
    // the launcher and not from the scope.
    EXPECT_EQ(launcher->opened, (std::vector<Open>{{"tel:1", std::nullopt}}));
}

TEST_F(OpenUrlCommand, RefusesArgumentsOfTheWrongShape) {
    // A scope that allows every URL with or without a program, so a refusal below can only be
    // about the arguments.
    const permissions::ScopeValues anything = scope_of(R"([{"url": "*", "app": true}])", "[]");
    EXPECT_EQ(error_of(invoke("open_url", Json::object(), anything)), "command open_url missing required key url");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with". The rest of the message is left unchecked.
    EXPECT_EQ(error_of(invoke("open_url", {{"url", 5}}, anything)).rfind("invalid args `url` for command `open_url`", 0),
              0u);
    EXPECT_EQ(error_of(invoke("open_url", {{"url", "https://a.example/"}, {"with", true}}, anything))
                  .rfind("invalid args `with` for command `open_url`", 0),
              0u);
    EXPECT_TRUE(launcher->opened.empty());
}

// The columns are the three requests put to each rule: no program, "firefox" and "chromium". An
// absent value and a JSON null must behave alike, although parse receives a null pointer for one
// and a null value for the other.
TEST(ProgramRule, MatchesAsItsFormSays) {
    const struct {
        const char* app;  // JSON, or nothing for an absent value
        bool without_program;
        bool with_firefox;
        bool with_chromium;
    } rows[] = {
        {nullptr, true, false, false},
        {"null", true, false, false},
        {"true", true, true, true},
        {"false", false, false, false},
        {R"("firefox")", false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.app ? row.app : "absent");
        const Json value = row.app ? Json::parse(row.app) : Json();
        // The local value must exist even for the absent row, but there its address is withheld so
        // that parse sees a null pointer.
        auto rule = ProgramRule::parse(row.app ? &value : nullptr);
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->matches(std::nullopt), row.without_program);
        EXPECT_EQ(rule->matches("firefox"), row.with_firefox);
        EXPECT_EQ(rule->matches("chromium"), row.with_chromium);
    }
    // The last shape wraps a valid string in an array, to show that parse does not look inside it.
    for (const char* shape : {"3", "[]", "{}", R"(["firefox"])"}) {
        const Json value = Json::parse(shape);
        auto rule = ProgramRule::parse(&value);
        ASSERT_FALSE(rule) << shape;
        EXPECT_EQ(rule.error().message, "data did not match any variant of untagged enum Application");
    }
}

}  // namespace
}  // namespace tessik::services::opener
