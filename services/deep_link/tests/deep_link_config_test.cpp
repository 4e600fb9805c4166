/*
 * Feeds JSON texts to parse_deep_link_config and checks both the parsed result and the refusals.
 * The desktop part is covered by a table of shapes, each compared by its merged scheme list or by
 * the shared error message; the mobile part only by whether it is accepted.
 */
#include "services/deep_link/deep_link_config.h"

#include <gtest/gtest.h>

namespace tessik::services {
namespace {

using Json = nlohmann::json;

// Written out again here, because the parser's constant is private to its source file; a change of
// wording there has to be repeated here.
const std::string shape_error = "data did not match any variant of untagged enum DesktopProtocol";

TEST(DeepLinkConfig, TheShippedSectionGivesOneScheme) {
    auto config = parse_deep_link_config(Json::parse(R"({"desktop": {"schemes": ["app.tessik"]}})"));
    ASSERT_TRUE(config) << config.error().message;
    ASSERT_EQ(config->desktop.size(), 1u);
    // Only the schemes are given, so the checks after this one pin the defaults of the other
    // fields.
    EXPECT_EQ(config->desktop[0].schemes, std::vector<std::string>{"app.tessik"});
    EXPECT_TRUE(config->desktop[0].domains.empty());
    EXPECT_EQ(config->desktop[0].name, std::nullopt);
    EXPECT_EQ(config->desktop[0].role, "Editor");
    EXPECT_TRUE(config->mobile.empty());
    EXPECT_EQ(config->schemes(), std::vector<std::string>{"app.tessik"});
}

TEST(DeepLinkConfig, DesktopIsOneRecordOrAList) {
    struct Case {
        const char* name;
        const char* section;
        std::vector<std::string> schemes;  // when it parses
        // Defaults to true, so only the rows that must be refused spell it out.
        bool parses = true;
    };
    const Case cases[] = {
        {"one record", R"({"desktop": {"schemes": ["a", "b"], "domains": ["x.example"], "name": "A", "role": "Viewer"}})",
         {"a", "b"}},
        {"a list", R"({"desktop": [{"schemes": ["a"]}, {"schemes": ["b", "a"], "role": "None"}]})", {"a", "b"}},
        {"an empty list", R"({"desktop": []})", {}},
        {"an empty record", R"({"desktop": {}})", {}},
        {"a null name", R"({"desktop": {"schemes": ["a"], "name": null}})", {"a"}},
        {"no desktop", R"({"mobile": []})", {}},
        {"no section", "null", {}},
        {"a text", R"({"desktop": "app.tessik"})", {}, false},
        {"a number", R"({"desktop": 1})", {}, false},
        {"schemes not a list", R"({"desktop": {"schemes": "app.tessik"}})", {}, false},
        {"a scheme not a text", R"({"desktop": {"schemes": [1]}})", {}, false},
        {"domains not a list", R"({"desktop": {"domains": {}}})", {}, false},
        {"a name not a text", R"({"desktop": {"name": 3}})", {}, false},
        {"an unknown role", R"({"desktop": {"role": "Owner"}})", {}, false},
        {"one bad record in a list", R"({"desktop": [{"schemes": ["a"]}, "b"]})", {}, false},
        {"a list of lists", R"({"desktop": [[{"schemes": ["a"]}]]})", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "no section" row parses to a JSON null, not to an empty optional; the parser treats
        // both as an empty configuration.
        auto config = parse_deep_link_config(Json::parse(c.section));
        if (c.parses) {
            ASSERT_TRUE(config) << config.error().message;
            // Compares the merged list, so the row with [a] and [b, a] expects a, b: the second
            // "a" is dropped and the order kept.
            EXPECT_EQ(config->schemes(), c.schemes);
        } else {
            ASSERT_FALSE(config);
            // Holds for each refused row because their faults all lie inside "desktop"; a fault in
            // "mobile" or in the section itself has another message.
            EXPECT_EQ(config.error().message, shape_error);
        }
    }
}

TEST(DeepLinkConfig, MobileIsAListOfRecords) {
    auto config = parse_deep_link_config(
        Json::parse(R"({"mobile": [{"host": "app.tessik.com", "pathPrefix": ["/open"], "appLink": true}]})"));
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_EQ(config->mobile.size(), 1u);
    // Three refusals at different depths: an object in place of the list, a list item that is a
    // text, and a section that is itself a list.
    EXPECT_FALSE(parse_deep_link_config(Json::parse(R"({"mobile": {"host": "x"}})")));
    EXPECT_FALSE(parse_deep_link_config(Json::parse(R"({"mobile": ["x"]})")));
    EXPECT_FALSE(parse_deep_link_config(Json::parse(R"(["desktop"])")));
}

}  // namespace
}  // namespace tessik::services
