/*
 * Writes a window's icon images as PNG files into a hicolor theme folder, and skips the work when
 * a stamp file shows that the same name and pixels were written before. Every image is checked
 * before anything is written; then come the images and finally the stamp. The file helpers leave
 * the reason for a failure in errno, which the caller puts into its report.
 */
#include "runtime/backend/window_icons.hpp"

#include "runtime/report.hpp"
#include "siphash.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime::backend {

namespace {

// Makes `folder` and every folder above it that is missing, private to the user.
bool make_folders(const std::string& folder) {
    // Starting at 1 skips the leading '/' of an absolute path: "/a/b" makes "/a", then "/a/b".
    // When no slash is left, substr takes the whole path and the loop ends.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

// Writes `bytes` to `path` whole or not at all: into a file beside it, renamed over it once
// written, so that the theme never reads half an image. errno says why when it fails.
bool write_whole(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what was written; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Saved because close and unlink may overwrite errno. A write that returns 0 sets no
            // errno, so EIO stands in.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(part.c_str());
            errno = error;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // close can report a delayed write error, so it is checked first; if it fails, the rename is
    // not tried and the old file stays.
    if (::close(fd) != 0 || ::rename(part.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(part.c_str());
        errno = error;
        return false;
    }
    return true;
}

// Appends the number low byte first, whatever the host's byte order: 258 becomes 2, 1, 0, 0.
void add_number(std::vector<std::uint8_t>& bytes, std::uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(number >> shift));
    }
}

// What the stamp holds: the name and every image, sizes and pixels, hashed.
std::string stamp_of(std::string_view name, const std::vector<const IconImage*>& images) {
    // Sizes go in before the pixels, so a 2x1 and a 1x2 image with equal bytes are hashed from
    // different input.
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    for (const IconImage* image : images) {
        add_number(bytes, image->width);
        add_number(bytes, image->height);
        bytes.insert(bytes.end(), image->rgba.begin(), image->rgba.end());
    }
    const SipHash128 hash = siphash_128(0, 0, bytes, sip_1_3);
    // 32 hex digits, the newline and the terminator take 34 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx\n",
                  static_cast<unsigned long long>(hash.first),
                  static_cast<unsigned long long>(hash.second));
    return text;
}

// True only when the file holds exactly `text`. One byte more than expected is asked for, so that
// a longer file gives a different count; a file that cannot be opened counts as not matching.
bool holds(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        return false;
    }
    std::string held(text.size() + 1, '\0');
    const std::size_t read = std::fread(held.data(), 1, held.size(), file);
    std::fclose(file);
    return read == text.size() && held.compare(0, read, text) == 0;
}

} // namespace

bool pixels_fit(const IconImage& image) {
    // A row within what the toolkits' sizes (int) hold; the division keeps a size that no memory
    // could hold from wrapping round to one that fits.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // The zero checks must come first, since a zero row would divide by zero below. A 16x16 image
    // has rows of 64 bytes and needs 1024 bytes: 1024 / 64 = 16.
    return image.width != 0 && image.height != 0 && row <= INT_MAX && image.height <= INT_MAX &&
           image.rgba.size() % row == 0 && image.rgba.size() / row == image.height;
}

std::string icon_theme_folder(const EngineFolders& folders) {
    return folders.cache + "/icons";
}

bool serve_icon_theme(const std::string& folder, std::string_view name, const IconImage& icon,
                      std::span<const IconImage> larger, const PngEncoder& encode_png) {
    // An empty main icon returns false without a report, whereas an empty image among the larger
    // ones is reported by the check below.
    if (icon.width == 0 || icon.height == 0) {
        return false;
    }
    // Holds pointers to the caller's images, used only during this call. Their order is part of
    // the stamp.
    std::vector<const IconImage*> images{&icon};
    for (const IconImage& image : larger) {
        images.push_back(&image);
    }
    for (const IconImage* image : images) {
        if (!pixels_fit(*image)) {
            report("the window has no icon: its " + std::to_string(image->width) + "x" +
                   std::to_string(image->height) + " image holds " +
                   std::to_string(image->rgba.size()) + " bytes of pixels, which do not fit");
            return false;
        }
    }
    const std::string stamp_path = folder + "/" + std::string(name) + ".stamp";
    const std::string stamp = stamp_of(name, images);
    // Only the stamp is read here; the PNG files themselves are not looked at.
    if (holds(stamp_path, stamp)) {
        return true;
    }
    for (const IconImage* image : images) {
        const std::string size = std::to_string(image->width) + "x" + std::to_string(image->height);
        const std::string apps = folder + "/hicolor/" + size + "/apps";
        const std::string path = apps + "/" + std::string(name) + ".png";
        // Returns false so that each failing step can report and leave in one statement. The errno
        // text is built before the call, so reporting cannot change it.
        const auto cannot = [&](const std::string& reason) {
            report("the window has no icon: cannot write " + path + ": " + reason);
            return false;
        };
        // Also creates `folder` itself, which the stamp needs later.
        if (!make_folders(apps)) {
            return cannot(std::strerror(errno));
        }
        const std::optional<std::vector<std::uint8_t>> png = encode_png(*image);
        if (!png) {
            return cannot("the toolkit made no image of it");
        }
        if (!write_whole(path, *png)) {
            return cannot(std::strerror(errno));
        }
    }
    // Last, so that a start that stopped half way writes them all again.
    const std::vector<std::uint8_t> stamp_bytes(stamp.begin(), stamp.end());
    // A missing stamp is not a failure, as the images are already in place; it only costs writing
    // them again.
    if (!write_whole(stamp_path, stamp_bytes)) {
        report("the window icons will be written again at the next start: cannot write " +
               stamp_path + ": " + std::strerror(errno));
    }
    return true;
}

} // namespace runtime::backend
