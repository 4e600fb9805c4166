#pragma once

// A picture as the page's client library passes one to a command: the
// resource id of an image the page made, the bytes of a PNG, JPEG or ICO
// file, or the path of such a file in the application's own folders.

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/command.h"
#include "bridge/image/image_budget.h"
#include "bridge/resource_table.h"
#include "shell/image.h"

namespace tessik::bridge {

// Byte arrays arrive as JSON arrays of numbers; each must be a byte, as
// the JSON library would otherwise wrap 256 to 0. The error says why.
Expected<std::vector<std::uint8_t>> bytes_from_json(const Json& values);

// A file of the application's own folders, decoded; any other path fails
// with image_path_refused.
Expected<shell::RgbaImage> image_from_own_path(const std::string& path, shell::Shell& shell,
                                               const std::string& identifier, std::uint64_t max_pixels);

struct ImageSources {
    const ResourceTable& resources;
    shell::Shell& shell;
    std::string identifier;
    // What the pictures kept from these sources count against.
    ImageBudget& budget;
};

// Any of the three forms, up to max_pixels. The error says why.
Expected<shell::RgbaImage> image_from_json(const Json& value, const ImageSources& sources, std::uint64_t max_pixels);

}  // namespace tessik::bridge
