// Decodes a PNG at build time and writes its RGBA pixels as a C++ array, so the running program
// references the window icon in place and never decodes an image at start-up.

#include <cstdio>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: embed_icon <icon.png> <out.cpp> <function name>\n";
        return 2;
    }
    const std::string function = argv[3];
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
    if (pixbuf == nullptr) {
        std::cerr << "embed_icon: cannot read " << argv[1] << ": " << error->message << "\n";
        g_error_free(error);
        return 1;
    }
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || !gdk_pixbuf_get_has_alpha(pixbuf)) {
        std::cerr << "embed_icon: " << argv[1] << " is not an 8-bit RGBA image\n";
        g_object_unref(pixbuf);
        return 1;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

    std::ofstream out(argv[2]);
    out << "// Generated from the window icon; do not edit.\n"
        << "#include \"lib/window_icon.hpp\"\n\n#include <cstdint>\n\nnamespace {\n\n"
        << "constexpr std::uint8_t pixels[] = {";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) {
            out << ((x % 16 == 0) ? "\n    " : " ") << static_cast<unsigned>(pixels[y * stride + x])
                << ',';
        }
    }
    out << "\n};\n\n} // namespace\n\nnamespace app_lib {\n\n"
        << "runtime::IconImage " << function << "() {\n    return {pixels, " << width << ", "
        << height << "};\n}\n\n} // namespace app_lib\n";
    g_object_unref(pixbuf);
    if (!out) {
        std::cerr << "embed_icon: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
