/*
 * Turns a command's picture argument into RGBA pixels, choosing the route by the JSON type of the
 * value. A string is read as a path and an array as the bytes of an encoded file, and both end in
 * the shell's decoder. A resource id skips decoding and yields the pixels already stored.
 */
#include "bridge/image/image_argument.h"

#include "bridge/image/image_module.h"
#include "bridge/image/image_source.h"
#include "shell/shell.h"

namespace tessik::bridge {

Expected<std::vector<std::uint8_t>> bytes_from_json(const Json& values) {
    if (!values.is_array()) return fail("expected an array of bytes");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size());
    for (const auto& value : values) {
        // The integer test comes first because get would cut 1.5 down to 1. An unsigned number too
        // large for int64 turns negative in the conversion, so the comparison with 0 refuses it.
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 255) {
            return fail("expected an array of bytes, found " + value.dump());
        }
        bytes.push_back(static_cast<std::uint8_t>(value.get<std::int64_t>()));
    }
    return bytes;
}

Expected<shell::RgbaImage> image_from_own_path(const std::string& path, shell::Shell& shell,
                                               const std::string& identifier, std::uint64_t max_pixels) {
    auto bytes = read_own_file(path, own_folders(shell.known_folders(), identifier));
    if (!bytes) return fail(image_path_refused);
    return shell.decode_image(*bytes, max_pixels);
}

Expected<shell::RgbaImage> image_from_json(const Json& value, const ImageSources& sources, std::uint64_t max_pixels) {
    if (value.is_string()) return image_from_own_path(value.get<std::string>(), sources.shell, sources.identifier, max_pixels);
    if (value.is_array()) {
        auto bytes = bytes_from_json(value);
        if (!bytes) return unexpected(bytes.error());
        return sources.shell.decode_image(*bytes, max_pixels);
    }
    if (!detail::out_of_range<ResourceId>(value)) {
        const auto rid = value.get<ResourceId>();
        auto image = sources.resources.get<shell::RgbaImage>(rid);
        if (!image) return fail("no image with resource id " + std::to_string(rid));
        // Widened before multiplying, as 65536 x 65536 would wrap to 0 in 32 bits. The stored
        // image may have been kept under a higher limit than this caller's.
        if (std::uint64_t{image->width} * image->height > max_pixels) {
            return fail("the image is larger than the limit of " + std::to_string(max_pixels) + " pixels");
        }
        // Copies the pixels, so a caller can alter its picture without touching the stored one.
        return *image;
    }
    return fail("expected an image resource id, an array of bytes or a path, found " + value.dump());
}

}  // namespace tessik::bridge
