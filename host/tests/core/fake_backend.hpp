#pragma once

#include "runtime/backend/backend.hpp"

#include <memory>
#include <string>
#include <vector>

namespace runtime::fake_backend {

// The application the last AppBuilder::run handed to this backend, or null. The fake
// AppBuilder::run maps nothing onto a toolkit and runs no event loop: it keeps the description
// for the test.
[[nodiscard]] std::unique_ptr<Application> take_application();

// A backend that records what the core asks of it, in order, and runs `ready` at once as its
// event loop.
class RecordingBackend final : public backend::Backend {
  public:
    explicit RecordingBackend(EngineFolders user_folders)
        : user_folders_(std::move(user_folders)) {}

    std::vector<std::string> calls;
    EngineSettings engine;
    std::vector<backend::ViewDescription> views;
    std::optional<Error> toolkit_error;
    int loop_status = 0;

    EngineFolders user_folders() override { return user_folders_; }
    Result<void> start_toolkit(const AppConfig& config) override {
        calls.push_back("start_toolkit " + config.identifier);
        if (toolkit_error) {
            return *toolkit_error;
        }
        return {};
    }
    Result<void> start_engine(const EngineSettings& settings) override {
        calls.push_back("start_engine");
        engine = settings;
        return {};
    }
    std::size_t start_view(const backend::ViewDescription& view) override {
        calls.push_back("start_view " + view.start_address);
        views.push_back(view);
        return views.size() - 1;
    }
    int run_loop(std::function<void()> ready) override {
        calls.push_back("run_loop");
        ready();
        return loop_status;
    }
    void install_menu(const MenuBar&, const AboutOptions& about) override {
        calls.push_back("install_menu " + about.name);
    }
    void open_window(std::size_t view_index, const WindowSettings& settings, const IconImage&,
                     std::span<const IconImage>) override {
        calls.push_back("open_window " + std::to_string(view_index) + " " + settings.label);
    }

  private:
    EngineFolders user_folders_;
};

} // namespace runtime::fake_backend
