/*
 * Turns the program's raw RGBA icons into PNG files laid out as an icon theme, then adds their
 * folder to the default display's theme search path. The main icon goes first, then the larger
 * ones, and the first failure ends the run with its error, leaving the search path unchanged. The
 * display must already be open.
 */
#include "window_icon.hpp"

#include "glib/glib_ptr.hpp"

#include <gtk/gtk.h>

namespace runtime::gtk4 {

namespace {

using TexturePtr = glib::GObjectPtr<GdkTexture>;

TexturePtr texture_of(const IconImage& icon) {
    const std::size_t stride = static_cast<std::size_t>(icon.width) * 4;
    // The bytes are borrowed, not copied, so `icon.rgba` must outlive the texture; write_icon
    // drops the texture as soon as the PNG is saved.
    const glib::GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
    return TexturePtr(gdk_memory_texture_new(static_cast<int>(icon.width),
                                             static_cast<int>(icon.height), GDK_MEMORY_R8G8B8A8,
                                             bytes.get(), stride));
}

// Writes `icon` as <folder>/hicolor/<n>x<n>/apps/<name>.png, where the theme looks for an
// application's icon of that size.
Result<void> write_icon(const std::string& folder, const std::string& name, const IconImage& icon) {
    const std::string size = std::to_string(icon.width) + "x" + std::to_string(icon.height);
    const glib::GCharPtr directory(
        g_build_filename(folder.c_str(), "hicolor", size.c_str(), "apps", nullptr));
    // A folder that already exists counts as success, so a later start can write into it again.
    if (g_mkdir_with_parents(directory.get(), 0700) != 0) {
        return Error{std::string("cannot make the icon folder ") + directory.get() + ": " +
                     g_strerror(errno)};
    }
    const std::string file = std::string(directory.get()) + "/" + name + ".png";
    if (!gdk_texture_save_to_png(texture_of(icon).get(), file.c_str())) {
        return Error{"cannot write the window icon " + file};
    }
    return {};
}

} // namespace

Result<void> serve_window_icons(const std::string& folder, const std::string& name,
                                const IconImage& icon, std::span<const IconImage> larger_icons) {
    // An empty main icon is no error: nothing is written, and `larger_icons` is ignored too.
    if (icon.width == 0 || icon.height == 0) {
        return {};
    }
    if (auto written = write_icon(folder, name, icon); !written) {
        return written;
    }
    for (const IconImage& larger : larger_icons) {
        if (auto written = write_icon(folder, name, larger); !written) {
            return written;
        }
    }
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                   folder.c_str());
    return {};
}

} // namespace runtime::gtk4
