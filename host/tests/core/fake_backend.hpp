#pragma once

#include "runtime/backend/backend.hpp"
#include "runtime/backend/web_process_silence.hpp"

#include <chrono>
#include <clocale>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace runtime::fake_backend {

// The application the last AppBuilder::run handed to this backend, or null. The fake
// AppBuilder::run maps nothing onto a toolkit and runs no event loop: it keeps the description
// for the test.
[[nodiscard]] std::unique_ptr<Application> take_application();

// A backend that records what the core asks of it, in order, and carries out the duties a
// test can see without a toolkit: it sets the process locale as it starts its "toolkit", runs
// `ready` at once as its event loop, then closes its windows as a user would, and ends the loop
// with status 0 when the last one has closed. Its menu bar holds each entry as
// desktop_menu_entry answers for this platform, as a backend must show it.
class RecordingBackend final : public backend::Backend {
  public:
    explicit RecordingBackend(EngineFolders user_folders)
        : user_folders_(std::move(user_folders)) {}

    std::vector<std::string> calls;
    std::optional<backend::ProcessPreparation> preparation;
    EngineSettings engine;
    std::vector<backend::ViewDescription> views;
    // What install_menu was given, and the bar as the desktop shows it.
    std::optional<AboutOptions> about;
    std::vector<DesktopMenuEntry> menu_entries;
    std::optional<backend::ToolkitFailure> toolkit_failure;
    // The locale start_toolkit sets for the process, as a toolkit sets it from the environment.
    std::string locale = "C";

    EngineFolders user_folders() override { return user_folders_; }
    void prepare_process(const backend::ProcessPreparation& prepared) override {
        calls.push_back("prepare_process");
        preparation = prepared;
    }
    std::optional<backend::ToolkitFailure> start_toolkit(const AppConfig& config) override {
        calls.push_back("start_toolkit " + config.identifier);
        if (toolkit_failure) {
            return toolkit_failure;
        }
        // A locale the machine lacks stands for a toolkit that cannot start.
        if (std::setlocale(LC_ALL, locale.c_str()) == nullptr) {
            return backend::ToolkitFailure::NoDisplay;
        }
        return std::nullopt;
    }
    Result<void> start_engine(const EngineSettings& settings) override {
        calls.push_back("start_engine");
        engine = settings;
        return {};
    }
    std::size_t start_view(const backend::ViewDescription& view) override {
        calls.push_back("start_view " + view.start_address);
        views.push_back(view);
        web_process_ends_.emplace_back();
        silences_.emplace_back(view.unanswered_limit);
        return views.size() - 1;
    }
    // The user's input reaches view `view_index`, and its web process then leaves the question
    // unanswered for `silent`. As start_view's duty says: the view asks through its one
    // WebProcessSilence; past the limit the process is ended, its end is reported with the
    // view's one WebProcessEnds, and the page is loaded again; within it the answer comes.
    void web_process_silent(std::size_t view_index, std::chrono::milliseconds silent) {
        auto& silence = silences_.at(view_index);
        const backend::WebProcessSilence::Clock::time_point asked{};
        const auto question = silence.input_delivered(asked);
        if (!question) {
            return;
        }
        // The program runs on, its timer beating, until the answer comes or the limit is reached.
        while (!silence.limit_reached()) {
            const auto due = silence.next_beat();
            if (!due || *due > asked + silent) {
                silence.answered(*question);
                return;
            }
            silence.beat(*due);
        }
        silence.process_ended();
        backend::web_process_ended(web_process_ends_.at(view_index),
                                   backend::WebProcessEnd::Unresponsive);
        calls.push_back("load_again " + views.at(view_index).start_address);
    }
    int run_loop(std::function<void()> ready) override {
        calls.push_back("run_loop");
        ready();
        while (!open_windows_.empty()) {
            calls.push_back("close_window " + open_windows_.back());
            open_windows_.pop_back();
        }
        return 0;
    }
    void install_menu(const MenuBar& bar, const AboutOptions& options) override {
        calls.push_back("install_menu " + options.name);
        about = options;
        for (const MenuItem& menu : bar.menus) {
            add_entries(menu.children);
        }
    }
    void open_window(std::size_t view_index, const WindowSettings& settings, const IconImage&,
                     std::span<const IconImage>) override {
        calls.push_back("open_window " + std::to_string(view_index) + " " + settings.label);
        open_windows_.push_back(settings.label);
    }

  private:
    void add_entries(const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItem::Kind::Submenu) {
                add_entries(item.children);
            } else if (item.kind == MenuItem::Kind::Action) {
                if (auto entry = desktop_menu_entry(platform_menu_conventions(), *item.action,
                                                    item.accelerator)) {
                    menu_entries.push_back(std::move(*entry));
                }
            }
        }
    }

    EngineFolders user_folders_;
    std::vector<std::string> open_windows_;
    // One per view, for the view's whole life; a deque, so that none moves.
    std::deque<backend::WebProcessEnds> web_process_ends_;
    std::deque<backend::WebProcessSilence> silences_;
};

} // namespace runtime::fake_backend
