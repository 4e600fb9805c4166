/*
 * Checks raw pixels and picture files before they become images. Pixels must match their stated
 * dimensions. A file's path is resolved first, then compared with the application's own folders,
 * and only then read; its bytes are returned undecoded.
 */
#include "bridge/image/image_source.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "base/read_file.h"
#include "bridge/image/image_module.h"

namespace tessik::bridge {

namespace fs = std::filesystem;

Expected<shell::RgbaImage> image_from_pixels(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // This check must precede the multiplication by 4 below, which could overflow for huge
    // dimensions.
    if (pixels > max_image_pixels) {
        return fail("the image is larger than the limit of " + std::to_string(max_image_pixels) + " pixels");
    }
    if (rgba.size() != pixels * 4) {
        return fail("the RGBA data holds " + std::to_string(rgba.size()) + " bytes, but " + std::to_string(width) +
                    "x" + std::to_string(height) + " pixels need " + std::to_string(pixels * 4));
    }
    return shell::RgbaImage{width, height, std::move(rgba)};
}

std::vector<fs::path> own_folders(const shell::KnownFolders& folders, const std::string& identifier) {
    std::vector<fs::path> own;
    // An empty identifier would make the whole base folder count as the application's own. An
    // empty list makes read_own_file refuse every path.
    if (identifier.empty()) return own;
    for (const auto& base : {folders.data, folders.cache}) {
        if (!base.empty() && base.front() == '/') own.push_back(fs::path(base) / identifier);
    }
    return own;
}

Expected<std::vector<std::uint8_t>> read_own_file(const std::string& path, const std::vector<fs::path>& folders,
                                                  std::uintmax_t max_bytes) {
    auto refused = [] { return fail("refused"); };
    std::error_code error;
    // Resolves links and ".." parts, so the comparison sees where the file really is; a missing
    // file fails here.
    const fs::path file = fs::canonical(path, error);
    if (error) return refused();
    bool inside = false;
    for (const auto& folder : folders) {
        const fs::path root = fs::canonical(folder, error);
        // A folder that does not exist cannot hold the file, but the other one still may.
        if (error) continue;
        // Compares whole path components, so /data/app does not match /data/app2 as a text prefix
        // would. Something must remain after the root, which rules out the folder itself.
        auto [root_end, file_at] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
        if (root_end == root.end() && file_at != file.end()) inside = true;
    }
    if (!inside) return refused();
    // Checks the type and size on the open file, so a FIFO swapped in
    // after the check above cannot hold the thread.
    auto text = base::read_file(file, static_cast<std::size_t>(std::min<std::uintmax_t>(max_bytes, SIZE_MAX)));
    if (!text || !*text) return refused();
    return std::vector<std::uint8_t>((*text)->begin(), (*text)->end());
}

}  // namespace tessik::bridge
