#pragma once

#include "runtime/backend/engine_settings.hpp"
#include "runtime/package.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::backend {

// A toolkit that gives a window only an icon's name, looked up in the icon theme (GTK 4), finds
// the program's own icons in a folder of the program's, laid out as an icon theme's folders are:
// <folder>/hicolor/<width>x<height>/apps/<name>.png. An installed program finds the same name
// among the system's icons anyway.

// Whether `image` is an image a toolkit can make: a width and a height, and exactly their RGBA
// pixels, four bytes each, row after row. Every image of an icon is held to this before it is
// handed to the toolkit, which would otherwise read past its pixels or draw them askew.
[[nodiscard]] bool pixels_fit(const IconImage& image);

// That folder: "icons" in the application's cache folder, which make_engine_folders made
// private to the user. What is there can be made again at any time.
[[nodiscard]] std::string icon_theme_folder(const EngineFolders& folders);

// `image` as the bytes of a PNG file, as the toolkit encodes it; none when it cannot.
using PngEncoder = std::function<std::optional<std::vector<std::uint8_t>>(const IconImage& image)>;

// Writes `icon` and `larger` into `folder` as the theme holds them, under `name`, the folders
// made private to the user as they are missing; unless an earlier start wrote these same images
// under this name there (a stamp beside them says which), so that a program that has not changed
// writes nothing at its start. An empty `icon` writes nothing; an image whose pixels do not fit
// its size (pixels_fit) is reported, and nothing is written. A file that cannot be made is
// reported in one line, which names it and says why, and the program goes on: the window works
// without its icon. Returns whether the folder holds every image, for the theme to look there.
[[nodiscard]] bool serve_icon_theme(const std::string& folder, std::string_view name,
                                    const IconImage& icon, std::span<const IconImage> larger,
                                    const PngEncoder& encode_png);

} // namespace runtime::backend
