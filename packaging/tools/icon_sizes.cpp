// Build-time helper: scales the one source image of the application icon to
// each size the desktop's icon theme holds, so that every size shows the same
// picture and none is kept by hand.
//
//   tessik_icon_sizes SOURCE THEME_DIR NAME SIZE...
//
// writes THEME_DIR/<SIZE>x<SIZE>/apps/NAME.png for each SIZE.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tessik_icon_sizes: %s\n", message.c_str());
    return 1;
}

std::string take_message(GError* error) {
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return message;
}

// Written beside the target and renamed over it, so a failed run never
// leaves a cut-off icon that the build would take for finished.
bool save_png(GdkPixbuf* image, const std::filesystem::path& target, std::string& problem) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        problem = "cannot make " + target.parent_path().string() + ": " + error.message();
        return false;
    }
    const auto partial = target.string() + ".part";
    GError* saving = nullptr;
    if (!gdk_pixbuf_save(image, partial.c_str(), "png", &saving, nullptr)) {
        problem = "cannot write " + partial + ": " + take_message(saving);
        std::filesystem::remove(partial, error);
        return false;
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        problem = "cannot write " + target.string() + ": " + error.message();
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return fail("usage: tessik_icon_sizes SOURCE THEME_DIR NAME SIZE...");
    GError* loading = nullptr;
    GdkPixbuf* source = gdk_pixbuf_new_from_file(argv[1], &loading);
    if (!source) return fail(std::string("cannot read ") + argv[1] + ": " + take_message(loading));
    const int width = gdk_pixbuf_get_width(source);
    if (width != gdk_pixbuf_get_height(source)) {
        g_object_unref(source);
        return fail(std::string(argv[1]) + " is not square");
    }
    const std::filesystem::path theme = argv[2];
    const std::string name = argv[3];
    int status = 0;
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        // Only scaling down keeps the edges sharp.
        if (*end != '\0' || size < 1 || size > width) {
            status = fail(std::string("size ") + argv[i] + " is not between 1 and the source's " +
                          std::to_string(width));
            break;
        }
        const auto edge = static_cast<int>(size);
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, edge, edge, GDK_INTERP_HYPER);
        if (!scaled) {
            status = fail("out of memory scaling to " + std::to_string(edge));
            break;
        }
        const auto dimensions = std::to_string(edge) + "x" + std::to_string(edge);
        std::string problem;
        const bool saved = save_png(scaled, theme / dimensions / "apps" / (name + ".png"), problem);
        g_object_unref(scaled);
        if (!saved) {
            status = fail(problem);
            break;
        }
    }
    g_object_unref(source);
    return status;
}
