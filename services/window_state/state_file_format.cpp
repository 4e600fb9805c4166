/*
 * Converts between the window records and their JSON text. Reading makes two passes over the
 * records: a callback checks each one while the parser runs and keeps the first error, then the
 * finished tree is read again to fill the cache. Both passes use the same record reader, which
 * takes the object and the array form and sends each value through one switch by field index.
 * Writing names the fields itself, so its names must stay in step with the table the reader uses.
 */
#include "services/window_state/state_file_format.h"

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace tessik::services::window_state {

namespace {

using Json = nlohmann::json;

// The order matters: an index here selects the case in read_field and is also the value's place in
// a record array. Moving a name means moving its case, and changes how array records are read.
constexpr std::array<std::string_view, 10> field_names = {
    "width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated", "fullscreen",
};

bool is_field_name(const std::string& name) {
    for (auto field : field_names) {
        if (field == name) return true;
    }
    return false;
}

// The range check is done on the parsed 64-bit value, so nothing wraps on the
// way into a narrower field. Floating-point numbers are refused even when
// whole, as the file never holds them.
template <class T>
Expected<T> read_integer(const Json& value, std::string_view field) {
    constexpr auto low = std::numeric_limits<T>::min();
    constexpr auto high = std::numeric_limits<T>::max();
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // as well, so this test has to come first. For a 32-bit unsigned field 4294967296 is one above
    // the limit and is refused here; -1 goes to the signed branch and fails against the low bound
    // of 0.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(high)) return static_cast<T>(number);
    } else if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if (number >= static_cast<std::int64_t>(low) && number <= static_cast<std::int64_t>(high)) {
            return static_cast<T>(number);
        }
    }
    return fail("invalid value for `" + std::string(field) + "`");
}

// Only true and false pass; 0, 1 and "true" are errors.
Expected<bool> read_boolean(const Json& value, std::string_view field) {
    if (value.is_boolean()) return value.get<bool>();
    return fail("invalid value for `" + std::string(field) + "`");
}

template <class T>
Status store(Expected<T> value, T& target) {
    if (!value) return unexpected(value.error());
    target = *value;
    return {};
}

Status read_field(WindowStateRecord& record, std::size_t index, const Json& value) {
    auto field = field_names[index];
    switch (index) {
        case 0:
            return store(read_integer<std::uint32_t>(value, field), record.width);
        case 1:
            return store(read_integer<std::uint32_t>(value, field), record.height);
        case 2:
            return store(read_integer<std::int32_t>(value, field), record.x);
        case 3:
            return store(read_integer<std::int32_t>(value, field), record.y);
        case 4:
            return store(read_integer<std::int32_t>(value, field), record.prev_x);
        case 5:
            return store(read_integer<std::int32_t>(value, field), record.prev_y);
        case 6:
            return store(read_boolean(value, field), record.maximized);
        case 7:
            return store(read_boolean(value, field), record.visible);
        case 8:
            return store(read_boolean(value, field), record.decorated);
        // Index 9, the last name in the table. Both callers stop at the table's size, so no higher
        // index gets here; a new field needs its own case, or it would land in fullscreen.
        default:
            return store(read_boolean(value, field), record.fullscreen);
    }
}

Expected<WindowStateRecord> read_record(const Json& value) {
    WindowStateRecord record;
    if (value.is_object()) {
        for (std::size_t index = 0; index < field_names.size(); ++index) {
            auto member = value.find(std::string(field_names[index]));
            if (member == value.end()) return fail("missing field `" + std::string(field_names[index]) + "`");
            if (auto status = read_field(record, index, *member); !status) return unexpected(status.error());
        }
        return record;
    }
    if (value.is_array()) {
        // The exact count also keeps value[index] below within the array, as that access has no
        // bounds check of its own.
        if (value.size() != field_names.size()) return fail("a record array must hold ten values");
        for (std::size_t index = 0; index < field_names.size(); ++index) {
            if (auto status = read_field(record, index, value[index]); !status) return unexpected(status.error());
        }
        return record;
    }
    return fail("a record must be an object or an array");
}

}  // namespace

Expected<WindowStateCache> parse_state_file(std::string_view text) {
    // The DOM parser keeps only the last of two equal keys, so duplicates and
    // records that a later label replaces are checked while parsing.
    constexpr int record_depth = 1;
    // The depth is the number of containers already open. In {"main":{"width":800}} the key "main"
    // comes at depth 1, the record starts and ends at depth 1, and "width" comes at depth 2. Keys
    // nested deeper inside a skipped member are therefore not taken for fields.
    constexpr int field_depth = 2;
    std::optional<Error> error;
    std::set<std::string> fields_seen;
    auto check = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // True keeps the element in the tree; false would drop it. Parsing thus runs on to the end
        // after an error, and the first error is the one kept.
        if (error) return true;
        switch (event) {
            case Json::parse_event_t::object_start:
                // Field names repeat from record to record, so the set starts empty for each.
                if (depth == record_depth) fields_seen.clear();
                break;
            case Json::parse_event_t::key:
                if (depth == field_depth && is_field_name(parsed.get<std::string>()) &&
                    !fields_seen.insert(parsed.get<std::string>()).second) {
                    error = Error{"duplicate field `" + parsed.get<std::string>() + "`"};
                }
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
            case Json::parse_event_t::value:
                // Scalars arrive as value events, so "main": 5 is caught here as well as a bad
                // object or array.
                if (depth == record_depth) {
                    if (auto record = read_record(parsed); !record) error = record.error();
                }
                break;
            default:
                break;
        }
        return true;
    };

    Json root = Json::parse(text.begin(), text.end(), check, /*allow_exceptions=*/false);
    // Tested before the stored error, so broken syntax anywhere in the text is reported ahead of a
    // bad record.
    if (root.is_discarded()) return fail("the state file is not valid JSON");
    if (error) return unexpected(*error);
    if (!root.is_object()) return fail("the state file must hold one object");

    WindowStateCache cache;
    for (const auto& [label, value] : root.items()) {
        auto record = read_record(value);
        if (!record) return unexpected(record.error());
        cache[label] = *record;
    }
    return cache;
}

std::string format_state_file(const WindowStateCache& cache) {
    // The ordered type keeps fields as inserted, where plain json would sort them by name.
    // Starting from an explicit object makes an empty cache come out as an object and not as null.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const auto& [label, record] : cache) {
        nlohmann::ordered_json fields;
        fields["width"] = record.width;
        fields["height"] = record.height;
        fields["x"] = record.x;
        fields["y"] = record.y;
        fields["prev_x"] = record.prev_x;
        fields["prev_y"] = record.prev_y;
        fields["maximized"] = record.maximized;
        fields["visible"] = record.visible;
        fields["decorated"] = record.decorated;
        fields["fullscreen"] = record.fullscreen;
        root[label] = std::move(fields);
    }
    // Bytes in a label that are not valid UTF-8 become the replacement character; the default
    // handler would throw. Other non-ASCII text is written as it is, not escaped.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tessik::services::window_state
