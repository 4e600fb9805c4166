#include <cstring>

#include "shell/glib/glib_ptr.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

struct Limit {
    std::uint64_t max_pixels;
    bool exceeded = false;
};

// Called once the header is read, before any pixel memory is taken: a
// tiny file that claims a vast picture stops here.
void check_size(GdkPixbufLoader* loader, int width, int height, Limit* limit) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limit->max_pixels) {
        limit->exceeded = true;
        // A wanted size of 0x0 makes the format's loader give up before it
        // allocates the pixels.
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

}  // namespace

Expected<RgbaImage> GtkShell::decode_image(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels) {
    if (bytes.empty()) return fail("the image is empty");
    glib::Owned<GdkPixbufLoader> loader{gdk_pixbuf_loader_new()};
    Limit limit{max_pixels};
    // The limit is on this stack frame: its handler goes when the frame does.
    SignalConnections signals;
    signals.connect(loader.get(), "size-prepared", G_CALLBACK(check_size), &limit);
    glib::Error error;
    // A failed write closes the loader itself.
    bool ok = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), glib::out(error));
    if (ok) ok = gdk_pixbuf_loader_close(loader.get(), glib::out(error));
    if (limit.exceeded) return fail("the image is larger than the limit of " + std::to_string(max_pixels) + " pixels");
    if (!ok) return fail(std::string("the image could not be decoded: ") + (error ? error->message : "unknown error"));
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf) return fail("the image could not be decoded");
    // Always 8 bits per sample; pictures without alpha get it opaque.
    glib::Owned<GdkPixbuf> rgba{gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                                 : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0)};
    if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba.get()) != 8 || gdk_pixbuf_get_n_channels(rgba.get()) != 4) {
        return fail("the image has an unsupported pixel format");
    }
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get()));
    image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get()));
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
    const std::size_t row = std::size_t{image.width} * 4;
    image.rgba.resize(row * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::memcpy(image.rgba.data() + y * row, pixels + static_cast<std::size_t>(y) * stride, row);
    }
    return image;
}

}  // namespace tessik::shell::gtk
