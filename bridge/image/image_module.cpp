/*
 * Builds the plugins through which a page creates, reads and closes pictures by resource id. The
 * creating commands differ in where the pixels come from, then all go through one step that
 * charges the budget and hands out the id. The reading commands look the id up on each call.
 * Closing works on the table its plugin was given, so both plugins need the same one.
 */
#include "bridge/image/image_module.h"

#include "bridge/image/image_argument.h"
#include "bridge/image/image_source.h"
#include "bridge/shell_json.h"

namespace tessik::bridge {

namespace {

using Image = shell::RgbaImage;

// A failure to fetch the argument is passed on as it is. A bad element gets the argument and
// command names put in front, since bytes_from_json knows neither.
Expected<std::vector<std::uint8_t>> byte_array(const CommandContext& context, const std::string& key) {
    auto values = context.required<Json>(key);
    if (!values) return unexpected(values.error());
    auto bytes = bytes_from_json(*values);
    if (!bytes) {
        return fail("invalid args `" + key + "` for command `" + context.request().command + "`: " + bytes.error().message);
    }
    return bytes;
}

// Takes the Expected itself, so a command can pass on a decoding failure without checking it. The
// budget comes before the table: a refused picture never gets an id.
CommandResult keep(ResourceTable& resources, ImageBudget& budget, Expected<Image> image) {
    if (!image) return unexpected(image.error());
    auto held = budget.hold(std::move(*image));
    if (!held) return unexpected(held.error());
    return Payload{Json(resources.add(std::move(*held)))};
}

// The returned pointer shares ownership, so the pixels stay alive while a command reads them, even
// if the id is closed meanwhile.
Expected<std::shared_ptr<Image>> find_image(const ResourceTable& resources, const CommandContext& context) {
    auto rid = context.required<ResourceId>("rid");
    if (!rid) return unexpected(rid.error());
    auto image = resources.get<Image>(*rid);
    if (!image) return fail("no image with resource id " + std::to_string(*rid));
    return image;
}

}  // namespace

Plugin image_module(std::shared_ptr<ResourceTable> resources, std::shared_ptr<ImageBudget> budget,
                    const std::string& identifier) {
    Plugin plugin;
    plugin.name = "image";
    // Capturing the shared pointers keeps the table and the budget alive for as long as the
    // command exists.
    plugin.commands["new"] = [resources, budget](CommandContext& context) -> CommandResult {
        auto rgba = byte_array(context, "rgba");
        if (!rgba) return unexpected(rgba.error());
        auto width = context.required<std::uint32_t>("width");
        if (!width) return unexpected(width.error());
        auto height = context.required<std::uint32_t>("height");
        if (!height) return unexpected(height.error());
        // The pixel count is checked before anything is kept: 2 x 3 pixels need exactly 24 bytes.
        return keep(*resources, *budget, image_from_pixels(std::move(*rgba), *width, *height));
    };
    plugin.commands["from_bytes"] = [resources, budget](CommandContext& context) -> CommandResult {
        auto bytes = byte_array(context, "bytes");
        if (!bytes) return unexpected(bytes.error());
        return keep(*resources, *budget, context.shell().decode_image(*bytes, max_image_pixels));
    };
    // The identifier is captured by value, because the caller's string may be gone by the time the
    // command runs.
    plugin.commands["from_path"] = [resources, budget, identifier](CommandContext& context) -> CommandResult {
        auto path = context.required<std::string>("path");
        if (!path) return unexpected(path.error());
        return keep(*resources, *budget, image_from_own_path(*path, context.shell(), identifier, max_image_pixels));
    };
    plugin.commands["rgba"] = [resources](CommandContext& context) -> CommandResult {
        auto image = find_image(*resources, context);
        if (!image) return unexpected(image.error());
        // Selects the raw bytes form of the payload instead of JSON, and copies the pixels because
        // the stored picture stays in use.
        return Payload{std::in_place_type<Bytes>, (*image)->rgba};
    };
    plugin.commands["size"] = [resources](CommandContext& context) -> CommandResult {
        auto image = find_image(*resources, context);
        if (!image) return unexpected(image.error());
        return Payload{to_json(shell::PhysicalSize{(*image)->width, (*image)->height})};
    };
    return plugin;
}

Plugin resources_module(std::shared_ptr<ResourceTable> resources) {
    Plugin plugin;
    plugin.name = "resources";
    // Closes by id alone, whatever kind of resource it names. A picture's bytes return to the
    // budget only when its last holder lets go, which can be later than this call.
    plugin.commands["close"] = [resources](CommandContext& context) -> CommandResult {
        auto rid = context.required<ResourceId>("rid");
        if (!rid) return unexpected(rid.error());
        if (!resources->close(*rid)) return fail("no resource with id " + std::to_string(*rid));
        return null_result();
    };
    return plugin;
}

}  // namespace tessik::bridge
