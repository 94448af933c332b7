#pragma once

#include "native.hpp"

namespace runtime::webkit {

// The backend on GTK and WebKitGTK, either generation of each: every duty of backend::Backend.
// What the engine does, and what GTK 3 and GTK 4 do alike, is defined once (backend.cpp); what
// each toolkit does its own way is defined in its generation's folder (gtk3/, gtk4/, compiled
// into the same library): the hooks below, and open_window.
class WebKitBackend final : public backend::Backend {
  public:
    explicit WebKitBackend(const Application& app) : native_{app, {}, {}, {}, {}, {}} {}

    [[nodiscard]] EngineFolders user_folders() override;
    void prepare_process(const backend::ProcessPreparation& preparation) override;
    [[nodiscard]] std::optional<backend::ToolkitFailure>
    start_toolkit(const AppConfig& config) override;
    [[nodiscard]] Result<void> start_engine(const EngineSettings& settings) override;
    std::size_t start_view(const backend::ViewDescription& view) override;
    [[nodiscard]] int run_loop(std::function<void()> ready) override;
    void install_menu(const MenuBar& bar, const AboutOptions& about) override;
    void open_window(std::size_t view_index, const WindowSettings& settings, const IconImage& icon,
                     std::span<const IconImage> larger_icons) override;

  private:
    // The toolkit's part of prepare_process, after the engine's: what it reads from the
    // environment as it starts.
    void prepare_toolkit(const backend::ProcessPreparation& preparation);
    // Opens the display, the process locale set from the environment, and watches the
    // connection from then on (end_when_display_lost); false when no display could be reached.
    [[nodiscard]] bool open_display(const AppConfig& config);

    // The toolkit's callbacks point into it: AppBuilder::run keeps the backend until the process
    // ends (end_process), and lets it go only when the start fails.
    backend::Native native_;
    // The application's folders, in whose cache the core keeps the icon theme's folder.
    EngineFolders folders_;
    std::function<void()> ready_;
};

} // namespace runtime::webkit
