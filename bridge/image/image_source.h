#pragma once

// Where the image module's pictures come from besides the decoder: plain
// pixels, and files of the application's own folders.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/expected.h"
#include "shell/image.h"
#include "shell/known_folders.h"

namespace tessik::bridge {

// The pixels as they are, when they fill width x height exactly and stay
// within the picture size limit.
Expected<shell::RgbaImage> image_from_pixels(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height);

// The application's data and cache folders: the only places a page may
// load a picture file from.
std::vector<std::filesystem::path> own_folders(const shell::KnownFolders& folders, const std::string& identifier);

// The file's bytes, when the path, with every link followed, names a
// regular file inside one of the folders and not larger than max_bytes.
// Every other case, missing files included, is the same failure.
Expected<std::vector<std::uint8_t>> read_own_file(const std::string& path,
                                                  const std::vector<std::filesystem::path>& folders,
                                                  std::uintmax_t max_bytes = 256u * 1024 * 1024);

}  // namespace tessik::bridge
