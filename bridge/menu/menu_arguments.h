#pragma once

// The menu commands' arguments as the page's client library writes them,
// read into items and values. Reading makes new items but changes none the
// page already holds, so a command whose arguments fail leaves everything
// as it was. Errors name the argument, down to the field of a nested item:
// "invalid args `options.items[1].text` for command `new`: ...".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/channels/channel_data_queue.h"
#include "bridge/image/image_argument.h"
#include "bridge/menu/menu_store.h"

namespace tessik::bridge::menu {

// What making items from the page's options takes.
struct ItemSources {
    MenuState& state;
    const CommandContext& context;
    ImageSources images;
    std::shared_ptr<ChannelDataQueue> channels;
    std::string app_name;  // in the titles of About, Hide and Quit
};

// A new item of kind from options, shaped as the client library's options
// for that kind ({id, text, enabled, accelerator, checked, icon, items,
// item}). handler, when there is one, hears the item's id on each choice.
Expected<NodePtr> item_from_options(ItemKind kind, const Json& options, const std::string& path,
                                    std::optional<Channel> handler, ItemSources& sources);

// An `items` list. Each entry is [rid, kind] of an item the page holds, or
// the options of a new item whose kind its fields tell: `item` a predefined
// item, `items` a submenu, `checked` a check item, `icon` an icon item,
// else a plain item; its `handler` is the channel its choices go to.
Expected<std::vector<NodePtr>> items_from_list(const Json& list, const std::string& path, ItemSources& sources);

// [rid, kind] of an item the page holds.
Expected<NodePtr> item_reference(const Json& value, const std::string& path, const MenuState& state,
                                 const CommandContext& context);

// The optional `kind` argument of the commands on one item.
Expected<std::optional<ItemKind>> kind_argument(const CommandContext& context);

Expected<std::string> text_argument(const CommandContext& context, const std::string& key);
// null takes the accelerator away.
Expected<std::optional<shell::Accelerator>> accelerator_argument(const CommandContext& context);
// null takes the icon away.
Expected<std::shared_ptr<const shell::RgbaImage>> icon_argument(const CommandContext& context,
                                                                const ImageSources& images);

// Where a popup goes: {"Logical": {x, y}} or {"Physical": {x, y}} (also
// written {"type": "Logical", "data": {x, y}}); nothing for the pointer.
struct PopupPosition {
    shell::LogicalPosition position;
    bool physical = false;
};
Expected<std::optional<PopupPosition>> popup_position_argument(const CommandContext& context);

}  // namespace tessik::bridge::menu
