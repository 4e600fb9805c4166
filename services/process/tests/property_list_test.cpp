/*
 * Checks read_property_list on a tree that libplist writes in both formats, and on texts that are
 * no property list. One expected JSON value serves both formats, so they must read alike.
 */
#include "services/process/property_list.h"

#include <gtest/gtest.h>

#include "services/process/tests/plist_text.h"

namespace tessik::services {
namespace {

using testing_support::PlistFormat;
using testing_support::plist_text;

// Every kind of node an Info.plist holds, nested the way URL types are.
plist_t every_kind() {
    // A container takes over what is added to it, so freeing the root frees everything.
    plist_t schemes = plist_new_array();
    plist_array_append_item(schemes, plist_new_string("app.tessik"));
    plist_t url_type = plist_new_dict();
    plist_dict_set_item(url_type, "CFBundleURLSchemes", schemes);
    plist_t url_types = plist_new_array();
    plist_array_append_item(url_types, url_type);

    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleURLTypes", url_types);
    // These characters must be escaped in XML and come back as themselves.
    plist_dict_set_item(root, "CFBundleName", plist_new_string("Tessik & Co <1>"));
    // JSON true and the number 1 compare unequal, so this also checks the type.
    plist_dict_set_item(root, "NSHighResolutionCapable", plist_new_bool(1));
    plist_dict_set_item(root, "LSUIElement", plist_new_bool(0));
    plist_dict_set_item(root, "Count", plist_new_uint(42));
    // Exact in binary, so the comparison needs no tolerance.
    plist_dict_set_item(root, "Scale", plist_new_real(1.5));
    plist_dict_set_item(root, "Blob", plist_new_data("\x01\x02", 2));
    return root;
}

TEST(PropertyList, ReadsEveryKindInBothFormats) {
    const auto expected = nlohmann::json::parse(R"({
        "CFBundleURLTypes": [{"CFBundleURLSchemes": ["app.tessik"]}],
        "CFBundleName": "Tessik & Co <1>",
        "NSHighResolutionCapable": true,
        "LSUIElement": false,
        "Count": 42,
        "Scale": 1.5,
        "Blob": null
    })");
    for (auto format : {PlistFormat::Xml, PlistFormat::Binary}) {
        SCOPED_TRACE(format == PlistFormat::Xml ? "XML" : "binary");
        // Built anew for each format, because plist_text frees the tree.
        EXPECT_EQ(read_property_list(plist_text(every_kind(), format)), expected);
    }
}

TEST(PropertyList, RefusesWhatIsNoPropertyList) {
    for (const char* text : {"", "not a property list", "bplist00garbage", "<?xml version=\"1.0\"?><plist><dict>"}) {
        // An optional holding JSON null would not equal nullopt, so this shows refusal and not an
        // empty reading.
        EXPECT_EQ(read_property_list(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace tessik::services
