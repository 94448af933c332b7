#pragma once

#include "runtime/assets.hpp"
#include "runtime/backend/view_policy.h"
#include "runtime/result.hpp"

#include <string>
#include <string_view>

namespace runtime {

// A pair of folders: the web engine's persistent data (local storage among it) and its cache.
struct EngineFolders {
    std::string data;
    std::string cache;
};

// The application's own folders under the platform's user folders: each base folder joined with
// the application identifier, made (with parents, private to the user) when missing. An error
// that names the folder when one cannot be made, or exists and is not a folder the user can
// write: the web engine would otherwise end the program over it, or lose what the page saves.
[[nodiscard]] Result<EngineFolders> make_engine_folders(const EngineFolders& user_folders,
                                                        std::string_view identifier);

// The page's preferred language from the locale of messages, as the web engine would derive it:
// "de_CH.UTF-8" gives "de-CH", "sr_RS@latin" gives "sr-RS"; empty for "C" and "POSIX", where
// the engine keeps its own default.
[[nodiscard]] std::string language_of_locale(std::string_view locale);

// What the core hands the backend to start its web engine with.
struct EngineSettings {
    EngineFolders folders;
    // The page scheme answers every request through serve_page_request from these assets, for
    // this origin.
    const AssetTable* assets = nullptr;
    std::string page_origin;
    // Empty: the engine's default.
    std::string language;
    // How much the engine keeps of what it loaded.
    ViewCacheModel cache_model{};
};

} // namespace runtime
