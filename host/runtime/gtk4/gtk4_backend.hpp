#pragma once

#include "native.hpp"
#include "runtime/backend/backend.hpp"

namespace runtime::gtk4 {

// The backend on GTK 4 and WebKitGTK 6.0: each duty of backend.hpp in their terms.
class Gtk4Backend final : public backend::Backend {
  public:
    explicit Gtk4Backend(const Application& app) : native_{app, {}, {}, {}, {}, {}} {}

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
    backend::Native native_;
    // The application's folders, in whose cache the core keeps the icon theme's folder.
    EngineFolders folders_;
    std::function<void()> ready_;
};

} // namespace runtime::gtk4
