#pragma once

// The "image" module: pictures the page makes from pixels or decodes from
// PNG, JPEG or ICO bytes, kept as resources, and the "resources" module
// that closes them.

#include <memory>
#include <string>

#include "bridge/image/image_budget.h"
#include "bridge/plugin.h"
#include "bridge/resource_table.h"

namespace tessik::bridge {

// 64 megapixels: 256 MiB of pixels, far beyond any icon or picture a page
// needs, and it keeps a single request from taking the machine's memory.
inline constexpr std::uint64_t max_image_pixels = 64ull * 1024 * 1024;

// The one answer to every from_path that is not served, whatever the
// reason, so that a page learns nothing about the user's files.
inline constexpr const char* image_path_refused = "the image cannot be read from this path";

// Every image counts against budget while the page holds it.
Plugin image_module(std::shared_ptr<ResourceTable> resources, std::shared_ptr<ImageBudget> budget,
                    const std::string& identifier);
Plugin resources_module(std::shared_ptr<ResourceTable> resources);

}  // namespace tessik::bridge
