#pragma once

#include "native.hpp"

namespace runtime::gtk {

// The backend on GTK 3 and WebKitGTK: each duty of backend::Backend in the toolkit's terms.
class GtkBackend final : public backend::Backend {
  public:
    explicit GtkBackend(const Application& app) : native_{app, {}, {}, {}, {}, {}} {}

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
    // The toolkit's callbacks point into it: AppBuilder::run keeps the backend until the process
    // ends (end_process), and lets it go only when the start fails.
    backend::Native native_;
};

} // namespace runtime::gtk
