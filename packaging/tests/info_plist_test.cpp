/*
 * Checks the bundle's property list against the values compiled into the program, so that a change
 * to the identifier, name, version or link schemes on one side alone fails here. The expected
 * object takes these from the built-in configuration, has fixed values for the rest, and is
 * compared with the parsed file as a whole.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/builtin_config.h"
#include "services/process/property_list.h"
#include "services/process/relaunch.h"

namespace tessik {
namespace {

// A file that cannot be opened gives an empty string rather than an error of its own.
std::string read_file(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bundle says what the program itself is: its identifier, name and
// version, and the scheme whose links it takes.
TEST(InfoPlist, DescribesTheProgramAsBuilt) {
    auto values = app::BuiltinValues::build(app::compiled_build_settings());
    ASSERT_TRUE(values) << values.error().message;
    const auto& config = values->config();
    const auto version = values->package().version.to_string();

    const auto text = read_file(TESSIK_INFO_PLIST);
    auto plist = services::read_property_list(text);
    ASSERT_TRUE(plist) << "not a property list: " << TESSIK_INFO_PLIST;

    // A key added to the property list must be added here too, or the comparison fails. The nested
    // braces under CFBundleURLTypes make an array of one dictionary.
    const nlohmann::json expected = {
        {"CFBundleDevelopmentRegion", "en"},
        {"CFBundleDisplayName", config.product_name},
        {"CFBundleExecutable", "tessik"},
        {"CFBundleIdentifier", config.identifier},
        {"CFBundleInfoDictionaryVersion", "6.0"},
        {"CFBundleName", config.product_name},
        {"CFBundlePackageType", "APPL"},
        {"CFBundleShortVersionString", version},
        {"CFBundleVersion", version},
        {"CFBundleURLTypes",
         {{{"CFBundleURLName", config.identifier},
           {"CFBundleTypeRole", "Viewer"},
           {"CFBundleURLSchemes", values->plugin_settings("deep-link")->at("desktop").at("schemes")}}}},
        {"LSMinimumSystemVersion", "10.13"},
        {"NSHighResolutionCapable", true},
    };
    EXPECT_EQ(*plist, expected) << plist->dump(2);
    // A relaunch from the bundle finds the program the bundle names.
    EXPECT_EQ(services::bundle_executable_name(text), "tessik");
}

}  // namespace
}  // namespace tessik
