/*
 * Checks the text form of the window state file from both sides: what parse_state_file reads or
 * refuses, and what format_state_file writes. One fixed example is compared in both directions, a
 * table of altered records goes through the parser alone, and round trips check that written text
 * reads back as an equal cache. Records are given as plain value lists in the order width, height,
 * x, y, prev_x, prev_y, maximized, visible, decorated, fullscreen, so a reordered field would
 * change the meaning of every list here.
 */
#include "services/window_state/state_file_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessik::services::window_state {

namespace {

// The writer's output is compared with this byte for byte, so the indent, the field order and the
// missing final newline are part of the format. The cut_short case takes its first 60 characters,
// which end right after the key "x" and before its colon; a change to the first lines moves that
// cut.
constexpr const char* example_text = R"({
  "main": {
    "width": 2560,
    "height": 1720,
    "x": 200,
    "y": 100,
    "prev_x": 180,
    "prev_y": 100,
    "maximized": false,
    "visible": true,
    "decorated": true,
    "fullscreen": false
  }
})";

const WindowStateRecord example_record{2560, 1720, 200, 100, 180, 100, false, true, true, false};

// A record body with one field's text replaced.
std::string record_with(const std::string& field, const std::string& value) {
    // Putting back a field's own value, as record_with("x", "-20") does, yields this text
    // unchanged.
    std::string text = R"({"width": 800, "height": 600, "x": -20, "y": 30, "prev_x": 1, "prev_y": 2,
        "maximized": true, "visible": false, "decorated": false, "fullscreen": true})";
    // The quotes make the search match a whole key, so x is not found inside prev_x. The field
    // must exist in the text above, as a failed search is not checked.
    auto start = text.find("\"" + field + "\"");
    auto colon = text.find(':', start);
    // The old value ends at a comma, or at the closing brace for fullscreen, the last field. With
    // width and -1, the head up to the colon is kept, then come a space, -1 and the rest from the
    // comma on.
    auto end = text.find_first_of(",}", colon);
    return text.substr(0, colon + 1) + " " + value + text.substr(end);
}

}  // namespace

TEST(StateFileFormat, ReadsTheWrittenExample) {
    auto cache = parse_state_file(example_text);
    ASSERT_TRUE(cache) << cache.error().message;
    EXPECT_EQ(*cache, (WindowStateCache{{"main", example_record}}));
}

TEST(StateFileFormat, WritesTheExampleExactly) {
    EXPECT_EQ(format_state_file({{"main", example_record}}), example_text);
}

TEST(StateFileFormat, WritesAnEmptyCacheAsEmptyBraces) { EXPECT_EQ(format_state_file({}), "{}"); }

TEST(StateFileFormat, WritesNegativeNumbersAndEveryBoolean) {
    // The two previous coordinates take the ends of the signed 32-bit range. The lowest is written
    // as a subtraction because 2147483648 does not fit an int. The four booleans are each the
    // opposite of those in example_record, so the two tests together write both values of every
    // flag.
    WindowStateRecord record{1, 2, -3, -4, -2147483647 - 1, 2147483647, true, false, false, true};
    auto text = format_state_file({{"a", record}, {"b", WindowStateRecord{}}});
    EXPECT_NE(text.find(R"("x": -3,)"), std::string::npos);
    EXPECT_NE(text.find(R"("prev_x": -2147483648,)"), std::string::npos);
    auto round_trip = parse_state_file(text);
    ASSERT_TRUE(round_trip) << round_trip.error().message;
    EXPECT_EQ(*round_trip, (WindowStateCache{{"a", record}, {"b", WindowStateRecord{}}}));
    EXPECT_EQ(text.back(), '}');
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct ReadCase {
    const char* name;
    std::string text;
    // The record read under "main", or nothing when the file must be refused.
    std::optional<WindowStateRecord> main;
};

// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// object's bytes.
void PrintTo(const ReadCase& read_case, std::ostream* out) { *out << read_case.name; }

class StateFileReading : public testing::TestWithParam<ReadCase> {};

// Must stay equal to the text inside record_with, since the cases that put x back to -20 expect
// exactly this record.
const WindowStateRecord varied_record{800, 600, -20, 30, 1, 2, true, false, false, true};

// Limits are tried on both sides: width 4294967295 is read and 4294967296 refused, x -2147483648
// is read and -2147483649 refused. Repetition has three outcomes: a known field given twice
// refuses the file, an unknown member given twice is skipped, and of two equal labels the later
// one counts. The type of a value matters as well as its size, so 600.0 is refused for a height
// although it is whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateFileReading,
    testing::Values(
        ReadCase{"valid", R"({"main": )" + record_with("x", "-20") + "}", varied_record},
        ReadCase{"trailing_white_space", R"({"main": )" + record_with("x", "-20") + "} \n\t\r ", varied_record},
        // The ten values in field order.
        ReadCase{"array_form", R"({"main": [800, 600, -20, 30, 1, 2, true, false, false, true]})", varied_record},
        ReadCase{"array_of_nine", R"({"main": [800, 600, -20, 30, 1, 2, true, false, false]})", std::nullopt},
        ReadCase{"array_of_eleven", R"({"main": [800, 600, -20, 30, 1, 2, true, false, false, true, 1]})",
                 std::nullopt},
        ReadCase{"missing_fullscreen",
                 R"({"main": {"width": 800, "height": 600, "x": -20, "y": 30, "prev_x": 1, "prev_y": 2,
                     "maximized": true, "visible": false, "decorated": false}})",
                 std::nullopt},
        ReadCase{"field_twice",
                 R"({"main": {"width": 1, "width": 800, "height": 600, "x": -20, "y": 30, "prev_x": 1, "prev_y": 2,
                     "maximized": true, "visible": false, "decorated": false, "fullscreen": true}})",
                 std::nullopt},
        // Unknown members are skipped whatever they hold, also when repeated.
        ReadCase{"extra_member",
                 R"({"main": {"note": {"deep": [1, {"x": "y"}]}, "note": null, "width": 800, "height": 600,
                     "x": -20, "y": 30, "prev_x": 1, "prev_y": 2, "maximized": true, "visible": false,
                     "decorated": false, "fullscreen": true}})",
                 varied_record},
        ReadCase{"later_label_wins",
                 R"({"main": [1, 1, 1, 1, 1, 1, false, true, true, false], "main": )" + record_with("x", "-20") + "}",
                 varied_record},
        // A record replaced by a later one must still be valid.
        ReadCase{"replaced_record_invalid", R"({"main": [1, 1], "main": )" + record_with("x", "-20") + "}",
                 std::nullopt},
        ReadCase{"width_negative", R"({"main": )" + record_with("width", "-1") + "}", std::nullopt},
        ReadCase{"width_above_u32", R"({"main": )" + record_with("width", "4294967296") + "}", std::nullopt},
        ReadCase{"width_at_u32_max", R"({"main": )" + record_with("width", "4294967295") + "}",
                 WindowStateRecord{4294967295u, 600, -20, 30, 1, 2, true, false, false, true}},
        ReadCase{"x_below_i32", R"({"main": )" + record_with("x", "-2147483649") + "}", std::nullopt},
        ReadCase{"x_above_i32", R"({"main": )" + record_with("x", "2147483648") + "}", std::nullopt},
        ReadCase{"x_at_i32_min", R"({"main": )" + record_with("x", "-2147483648") + "}",
                 WindowStateRecord{800, 600, -2147483647 - 1, 30, 1, 2, true, false, false, true}},
        ReadCase{"prev_y_fraction", R"({"main": )" + record_with("prev_y", "2.5") + "}", std::nullopt},
        ReadCase{"height_whole_float", R"({"main": )" + record_with("height", "600.0") + "}", std::nullopt},
        ReadCase{"boolean_as_number", R"({"main": )" + record_with("visible", "1") + "}", std::nullopt},
        ReadCase{"number_as_text", R"({"main": )" + record_with("y", "\"30\"") + "}", std::nullopt},
        ReadCase{"second_value_after_object", R"({"main": )" + record_with("x", "-20") + "} {}", std::nullopt},
        ReadCase{"text_after_object", R"({"main": )" + record_with("x", "-20") + "}x", std::nullopt},
        ReadCase{"top_level_array", "[" + record_with("x", "-20") + "]", std::nullopt},
        ReadCase{"record_not_object", R"({"main": 5})", std::nullopt}, ReadCase{"empty_text", "", std::nullopt},
        ReadCase{"cut_short", std::string(example_text).substr(0, 60), std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST_P(StateFileReading, ReadsAllOrNothing) {
    const auto& param = GetParam();
    auto cache = parse_state_file(param.text);
    if (!param.main) {
        EXPECT_FALSE(cache) << param.text;
        // Leaves before the lines below, which would read an empty optional and a failed result.
        return;
    }
    ASSERT_TRUE(cache) << cache.error().message << "\n" << param.text;
    ASSERT_EQ(cache->count("main"), 1u);
    EXPECT_EQ(cache->at("main"), *param.main);
}

TEST(StateFileFormat, KeepsEveryLabelAndWritesThemBack) {
    auto cache = parse_state_file(R"({"main": [1, 2, 3, 4, 5, 6, false, true, true, false],
                                      "other": [7, 8, 9, 10, 11, 12, true, false, true, true]})");
    ASSERT_TRUE(cache) << cache.error().message;
    ASSERT_EQ(cache->size(), 2u);
    // The input is in array form and the writer gives objects with named fields, so equality also
    // shows that both forms assign the values to the same fields.
    auto again = parse_state_file(format_state_file(*cache));
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, *cache);
}

}  // namespace tessik::services::window_state
