/*
 * Checks the JSON arguments of menu commands and turns them into menu nodes, accelerators, icons
 * and popup positions. item_from_options builds one node and hands its "items" to items_from_list,
 * which sends each entry through item_from_entry and so back to item_from_options; nested submenus
 * are built by this recursion. An entry that is an array refers to an existing item and is looked
 * up instead. ItemSources is passed down the whole way, and the path grows with each level, so
 * that an error names the exact value that was wrong. The first error ends the work and is
 * returned to the caller.
 */
#include "bridge/menu/menu_arguments.h"

#include <cmath>

#include "bridge/image/image_scale.h"
#include "bridge/menu/accelerator.h"

namespace tessik::bridge::menu {

namespace {

// The path is the caller's, already complete, such as one ending in `.items[2].text`; the command
// name comes from the request.
Error invalid(const CommandContext& context, const std::string& path, const std::string& why) {
    return Error{"invalid args `" + path + "` for command `" + context.request().command + "`: " + why};
}

// The limit counts bytes, not characters, so text outside ASCII reaches it sooner. A text of
// exactly max_text_bytes is accepted.
Expected<std::string> text_value(const Json& value, const std::string& path, const CommandContext& context) {
    if (!value.is_string()) return unexpected(invalid(context, path, "expected a string, found " + value.dump()));
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > max_text_bytes) {
        return unexpected(invalid(context, path, "longer than " + std::to_string(max_text_bytes) + " bytes"));
    }
    return text;
}

// A parse error is wrapped with the path, so the page sees both where the value stood and what the
// parser disliked, such as "an empty part" for "Ctrl+".
Expected<shell::Accelerator> accelerator_value(const Json& value, const std::string& path,
                                               const CommandContext& context) {
    auto text = text_value(value, path, context);
    if (!text) return unexpected(text.error());
    auto accelerator = parse_accelerator(*text);
    if (!accelerator) return unexpected(invalid(context, path, accelerator.error().message));
    return accelerator;
}

// JSON null succeeds with an empty pointer, which means no icon; callers must not take it for a
// failure. An image is checked against max_icon_pixels first, then shrunk, and only the shrunk one
// is handed to the budget.
Expected<std::shared_ptr<const shell::RgbaImage>> icon_value(const Json& value, const std::string& path,
                                                             const CommandContext& context,
                                                             const ImageSources& images) {
    if (value.is_null()) return std::shared_ptr<const shell::RgbaImage>{};
    auto image = image_from_json(value, images, max_icon_pixels);
    if (!image) return unexpected(invalid(context, path, image.error().message));
    // Kept at the size a menu shows, not the size the page sent.
    auto held = images.budget.hold(shrunk_to_fit(std::move(*image), max_icon_side));
    // The budget can refuse an image that was read without trouble; that too is reported against
    // the icon's path.
    if (!held) return unexpected(invalid(context, path, held.error().message));
    return std::shared_ptr<const shell::RgbaImage>(std::move(*held));
}

// The fields of one options object; a field that is null counts as absent,
// as the client library leaves out what the page did not give.
class Fields {
public:
    // Keeps references to the object and the context, so both must outlive this one; only the path
    // is its own.
    Fields(const Json& object, std::string path, const CommandContext& context)
        : m_object(object), m_path(std::move(path)), m_context(context) {}

    // The pointer leads into the JSON object itself and is good only while that object lives
    // unchanged.
    const Json* get(const char* name) const {
        auto found = m_object.find(name);
        return found == m_object.end() || found->is_null() ? nullptr : &*found;
    }
    bool has(const char* name) const { return get(name) != nullptr; }
    std::string path(const char* name) const { return m_path + "." + name; }
    // The qualified name is needed: inside the class, plain `invalid` finds this member and not
    // the function of the namespace.
    Error invalid(const char* name, const std::string& why) const { return menu::invalid(m_context, path(name), why); }
    const CommandContext& context() const { return m_context; }

    // There are three outcomes: an error for a wrong type or an overlong text, an empty optional
    // for an absent field, or the text. An empty string counts as given, not as absent.
    Expected<std::optional<std::string>> text(const char* name) const {
        const Json* value = get(name);
        if (!value) return std::optional<std::string>{};
        auto text = text_value(*value, path(name), m_context);
        if (!text) return unexpected(text.error());
        return std::optional<std::string>{std::move(*text)};
    }

    // Nothing is converted: 0 or "true" is an error, and the fallback serves only an absent or
    // null field.
    Expected<bool> flag(const char* name, bool fallback) const {
        const Json* value = get(name);
        if (!value) return fallback;
        if (!value->is_boolean()) return unexpected(invalid(name, "expected a boolean, found " + value->dump()));
        return value->get<bool>();
    }

private:
    const Json& m_object;
    std::string m_path;
    const CommandContext& m_context;
};

// One row of the table below. The views point at string literals, so they stay valid for the whole
// run.
struct Predefined {
    std::string_view name;
    shell::MenuItemKind kind;
    std::string_view text;
    // Titled with the application's name after the text, as "Quit Tessik".
    bool names_app;
};

// Names are matched exactly, case included, unlike those of accelerators. About has no row because
// it can carry data; predefined_item handles it apart.
constexpr Predefined predefined_items[] = {
    {"Separator", shell::MenuItemKind::Separator, "", false},
    {"Copy", shell::MenuItemKind::Copy, "Copy", false},
    {"Cut", shell::MenuItemKind::Cut, "Cut", false},
    {"Paste", shell::MenuItemKind::Paste, "Paste", false},
    {"SelectAll", shell::MenuItemKind::SelectAll, "Select All", false},
    {"Undo", shell::MenuItemKind::Undo, "Undo", false},
    {"Redo", shell::MenuItemKind::Redo, "Redo", false},
    {"Minimize", shell::MenuItemKind::Minimize, "Minimize", false},
    {"Maximize", shell::MenuItemKind::Zoom, "Maximize", false},
    {"Fullscreen", shell::MenuItemKind::ToggleFullScreen, "Toggle Full Screen", false},
    {"Hide", shell::MenuItemKind::Hide, "Hide", true},
    {"HideOthers", shell::MenuItemKind::HideOthers, "Hide Others", false},
    {"ShowAll", shell::MenuItemKind::ShowAll, "Show All", false},
    {"CloseWindow", shell::MenuItemKind::CloseWindow, "Close Window", false},
    {"Quit", shell::MenuItemKind::Quit, "Quit", true},
    {"Services", shell::MenuItemKind::Services, "Services", false},
};

// `item` of a predefined item: one of the names above, or {"About": null}
// or {"About": {name, version, ...}}; of the about data only the name and
// the version are shown.
Expected<shell::MenuItem> predefined_item(const Json& value, const Fields& fields, const std::string& app_name) {
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        for (const auto& known : predefined_items) {
            if (known.name != name) continue;
            std::string title(known.text);
            // With the application name "Demo", "Hide" becomes "Hide Demo", while "HideOthers"
            // stays "Hide Others".
            if (known.names_app) title += " " + app_name;
            return shell::MenuItem{known.kind, std::move(title), {}, {}, {}};
        }
        return unexpected(fields.invalid("item", "unknown predefined item " + value.dump()));
    }
    // About must be the only key. The plain string "About" does not get here: it fails in the
    // table search above.
    if (value.is_object() && value.size() == 1 && value.contains("About")) {
        // On a const object, operator[] requires the key to exist; the contains test above sees to
        // that.
        const Json& about = value["About"];
        if (!about.is_null() && !about.is_object()) {
            return unexpected(fields.invalid("item", "the about data must be an object, found " + about.dump()));
        }
        // Static because `data` keeps a reference to its object. Both arms of the conditional
        // below are const Json lvalues, so it yields a reference to one of them and no temporary
        // that would be gone too soon.
        static const Json no_data = Json::object();
        const Fields data(about.is_null() ? no_data : about, fields.path("item") + ".About",
                          fields.context());
        auto name = data.text("name");
        if (!name) return unexpected(name.error());
        auto version = data.text("version");
        if (!version) return unexpected(version.error());
        // {"About": {"name": "Demo"}} gives the title "About Demo", the name "Demo" and an empty
        // version; with null data the application's name is used.
        const std::string shown_name = name->value_or(app_name);
        return shell::MenuItem{shell::MenuItemKind::About, "About " + shown_name, shown_name, version->value_or(""), {}};
    }
    return unexpected(fields.invalid("item", "expected the name of a predefined item, found " + value.dump()));
}

// The order settles entries with several of these fields: "items" with "icon" is a submenu that
// has an icon, not an icon item. Only presence counts, so "checked": false still makes a check
// item.
ItemKind kind_of_entry(const Fields& fields) {
    if (fields.has("item")) return ItemKind::Predefined;
    if (fields.has("items")) return ItemKind::Submenu;
    if (fields.has("checked")) return ItemKind::Check;
    if (fields.has("icon")) return ItemKind::Icon;
    return ItemKind::Normal;
}

Expected<NodePtr> item_from_entry(const Json& entry, const std::string& path, ItemSources& sources) {
    // An array is a [rid, kind] pair for an item that exists already, so no node is made for it.
    if (entry.is_array()) return item_reference(entry, path, sources.state, sources.context);
    if (!entry.is_object()) {
        return unexpected(invalid(sources.context, path, "expected [rid, kind] or item options, found " + entry.dump()));
    }
    const Fields fields(entry, path, sources.context);
    std::optional<Channel> handler;
    // Parsed before the kind is known, so a bad handler is refused even on a submenu or predefined
    // entry, which would not keep a good one.
    if (const Json* channel = fields.get("handler")) {
        auto parsed = Channel::from_json(sources.context, *channel, sources.channels);
        if (!parsed) return unexpected(fields.invalid("handler", parsed.error().message));
        handler = std::move(*parsed);
    }
    return item_from_options(kind_of_entry(fields), entry, path, std::move(handler), sources);
}

}  // namespace

// Builds one node of the given kind, with its children. The fields common to the kinds are checked
// before the node is made, so a wrong id, text or flag is refused without making one; the
// accelerator, icon, standard item and children are checked while the node is filled.
Expected<NodePtr> item_from_options(ItemKind kind, const Json& options, const std::string& path,
                                    std::optional<Channel> handler, ItemSources& sources) {
    static const Json no_options = Json::object();
    // A menu may come without options; every item needs at least its text.
    const Json& given = options.is_null() && kind == ItemKind::Menu ? no_options : options;
    // Null options for any kind but Menu also end here, as null is not an object.
    if (!given.is_object()) {
        return unexpected(invalid(sources.context, path, "expected an object, found " + given.dump()));
    }
    const Fields fields(given, path, sources.context);
    const bool is_item = kind != ItemKind::Menu;
    // Fields a kind has no use for are ignored, not refused: an "accelerator" on a submenu is
    // never looked at.
    const bool has_accelerator = kind == ItemKind::Normal || kind == ItemKind::Check || kind == ItemKind::Icon;
    const bool has_icon = kind == ItemKind::Icon || kind == ItemKind::Submenu;

    auto id = fields.text("id");
    if (!id) return unexpected(id.error());
    auto text = fields.text("text");
    if (!text) return unexpected(text.error());
    // Only a missing or null text is refused; an empty string passes. Predefined items are exempt
    // because they can fall back on their standard title below.
    if (is_item && kind != ItemKind::Predefined && !*text) {
        return unexpected(fields.invalid("text", "a " + std::string(kind_name(kind)) + " needs a text"));
    }
    auto enabled = fields.flag("enabled", true);
    if (!enabled) return unexpected(enabled.error());
    // Checked for its type on every kind, though only a check item keeps the value.
    auto checked = fields.flag("checked", false);
    if (!checked) return unexpected(checked.error());

    auto node = sources.state.make(kind, std::move(*id));
    if (!node) return unexpected(node.error());
    NodePtr item = std::move(*node);
    // A menu's own "text" is checked above like any other but not stored.
    if (is_item) item->text = text->value_or("");
    item->enabled = *enabled;
    item->checked = kind == ItemKind::Check && *checked;
    // For a menu, submenu or predefined item the handler passed in is dropped without an error.
    if (kind != ItemKind::Menu && kind != ItemKind::Submenu && kind != ItemKind::Predefined) {
        item->handler = std::move(handler);
    }
    if (has_accelerator) {
        if (const Json* value = fields.get("accelerator")) {
            auto accelerator = accelerator_value(*value, fields.path("accelerator"), sources.context);
            if (!accelerator) return unexpected(accelerator.error());
            item->accelerator = std::move(*accelerator);
        }
    }
    if (has_icon) {
        if (const Json* value = fields.get("icon")) {
            auto icon = icon_value(*value, fields.path("icon"), sources.context, sources.images);
            if (!icon) return unexpected(icon.error());
            item->icon = std::move(*icon);
        }
    }
    if (kind == ItemKind::Predefined) {
        const Json* value = fields.get("item");
        if (!value) return unexpected(fields.invalid("item", "a predefined item needs to say which"));
        auto standard = predefined_item(*value, fields, sources.app_name);
        if (!standard) return unexpected(standard.error());
        item->standard = std::move(*standard);
        // For {"item": "Quit"} and the application "Demo" the text becomes "Quit Demo". If the
        // page gives "text": "Leave", that is the item's text, while standard.title keeps "Quit
        // Demo".
        if (!*text) item->text = item->standard.title;
    }
    if (holds_items(kind)) {
        if (const Json* list = fields.get("items")) {
            // The whole list is built before anything is inserted, so one bad entry leaves this
            // item with no children rather than with some of them.
            auto items = items_from_list(*list, fields.path("items"), sources);
            if (!items) return unexpected(items.error());
            // Insertion can fail even when each entry was valid by itself; the error then names
            // the list as a whole.
            if (auto status = insert_items(item, 0, *items); !status) {
                return unexpected(fields.invalid("items", status.error().message));
            }
        }
    }
    return item;
}

// Keeps the order of the list and stops at the first bad entry. Indexes in the path count from
// zero, so the third entry is "[2]".
Expected<std::vector<NodePtr>> items_from_list(const Json& list, const std::string& path, ItemSources& sources) {
    if (!list.is_array()) return unexpected(invalid(sources.context, path, "expected an array, found " + list.dump()));
    // A list longer than a menu may hold is refused before any item is made.
    if (list.size() > max_menu_items) {
        return unexpected(invalid(sources.context, path,
                                  "a menu may hold at most " + std::to_string(max_menu_items) + " items"));
    }
    std::vector<NodePtr> items;
    items.reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        auto item = item_from_entry(list[index], path + "[" + std::to_string(index) + "]", sources);
        if (!item) return unexpected(item.error());
        items.push_back(std::move(*item));
    }
    return items;
}

Expected<NodePtr> item_reference(const Json& value, const std::string& path, const MenuState& state,
                                 const CommandContext& context) {
    // The order of the tests matters: the size is known to be 2 before value[0] and value[1] are
    // read, as reading past the end of a const array is undefined. The range test comes before the
    // get<ResourceId> below.
    if (!value.is_array() || value.size() != 2 || detail::out_of_range<ResourceId>(value[0]) ||
        !value[1].is_string()) {
        return unexpected(invalid(context, path, "expected [rid, kind], found " + value.dump()));
    }
    auto kind = kind_named(value[1].get_ref<const std::string&>());
    if (!kind) return unexpected(invalid(context, path, "unknown menu item kind " + value[1].dump()));
    // The lookup takes the kind along with the id, so the page has to name both.
    auto node = state.find(value[0].get<ResourceId>(), *kind);
    if (!node) return unexpected(invalid(context, path, node.error().message));
    return node;
}

// The two layers mean different things: an error is a wrong "kind", while success with an empty
// optional means that none was given.
Expected<std::optional<ItemKind>> kind_argument(const CommandContext& context) {
    auto name = context.optional<std::string>("kind");
    if (!name) return unexpected(name.error());
    if (!*name) return std::optional<ItemKind>{};
    auto kind = kind_named(**name);
    if (!kind) return unexpected(invalid(context, "kind", "unknown menu item kind \"" + **name + "\""));
    return std::optional<ItemKind>{*kind};
}

// Fetched as Json rather than as a string, so that text_value does the type check and applies the
// same length limit as for item options.
Expected<std::string> text_argument(const CommandContext& context, const std::string& key) {
    auto value = context.required<Json>(key);
    if (!value) return unexpected(value.error());
    return text_value(*value, key, context);
}

Expected<std::optional<shell::Accelerator>> accelerator_argument(const CommandContext& context) {
    auto value = context.optional<Json>("accelerator");
    if (!value) return unexpected(value.error());
    // An absent accelerator is a success with an empty optional; what that means is left to the
    // calling command.
    if (!*value) return std::optional<shell::Accelerator>{};
    auto accelerator = accelerator_value(**value, "accelerator", context);
    if (!accelerator) return unexpected(accelerator.error());
    return std::optional<shell::Accelerator>{std::move(*accelerator)};
}

Expected<std::shared_ptr<const shell::RgbaImage>> icon_argument(const CommandContext& context,
                                                                const ImageSources& images) {
    auto value = context.optional<Json>("icon");
    if (!value) return unexpected(value.error());
    // An absent icon becomes JSON null, for which icon_value returns an empty pointer, so leaving
    // it out and sending null come to the same.
    return icon_value(value->value_or(nullptr), "icon", context, images);
}

// Accepts two spellings of one position: {"Logical": {x, y}} and {"type": "Logical", "data": {x,
// y}}, or the same with Physical. An absent "at" gives an empty optional.
Expected<std::optional<PopupPosition>> popup_position_argument(const CommandContext& context) {
    auto value = context.optional<Json>("at");
    if (!value) return unexpected(value.error());
    if (!*value) return std::optional<PopupPosition>{};
    const Json& at = **value;
    // One message serves every wrong shape and shows the whole value found.
    auto wrong = [&] {
        return unexpected(invalid(context, "at", "expected {\"Logical\": {x, y}} or {\"Physical\": {x, y}}, found " +
                                                     at.dump()));
    };
    if (!at.is_object()) return wrong();
    const Json* point = nullptr;
    std::string unit;
    // The size test makes begin() the key that was matched; with a second key in the object it
    // could be another one.
    if (at.size() == 1 && (at.contains("Logical") || at.contains("Physical"))) {
        unit = at.begin().key();
        point = &at.begin().value();
    } else if (at.size() == 2 && at.contains("type") && at.contains("data") && at["type"].is_string()) {
        unit = at["type"].get<std::string>();
        point = &at["data"];
    }
    // The unit is tested here for both forms, because "type" may hold any string. The null test
    // comes first, as `point` stays null when neither form matched.
    if (!point || (unit != "Logical" && unit != "Physical") || !point->is_object()) return wrong();
    const auto x = point->find("x");
    const auto y = point->find("y");
    if (x == point->end() || y == point->end() || !x->is_number() || !y->is_number()) return wrong();
    const double px = x->get<double>();
    const double py = y->get<double>();
    // Far off any screen is as wrong as no number at all.
    constexpr double limit = 1e6;
    // The finite test is needed beside the limit, because a comparison with NaN is false and would
    // let it through. Exactly 1000000 in either direction is still accepted, and negative
    // coordinates are allowed.
    if (!std::isfinite(px) || !std::isfinite(py) || std::abs(px) > limit || std::abs(py) > limit) return wrong();
    // {"Physical": {"x": 10, "y": 20}} gives the point 10, 20 with the flag true; for Logical the
    // flag is false. The numbers are not converted between the units here.
    return std::optional<PopupPosition>{PopupPosition{{px, py}, unit == "Physical"}};
}

}  // namespace tessik::bridge::menu
