/*
 * Wraps an icon's pixels in a GDK texture, after checking that they fit its size.
 */
#include "texture.hpp"

#include "runtime/backend/window_icons.hpp"

namespace runtime::gtk4 {

glib::GObjectPtr<GdkTexture> texture_of(const IconImage& icon) {
    if (!backend::pixels_fit(icon)) {
        return glib::GObjectPtr<GdkTexture>(nullptr);
    }
    // Rows follow each other without padding, four bytes a pixel: a width of 32 gives 128.
    const std::size_t stride = static_cast<std::size_t>(icon.width) * 4;
    const glib::GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
    return glib::GObjectPtr<GdkTexture>(
        gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                               GDK_MEMORY_R8G8B8A8, bytes.get(), stride));
}

} // namespace runtime::gtk4
