#pragma once

// A small application for the core's tests: one service, one window, a grant table of its own.
#include "runtime/backend/page_call.hpp"
#include "runtime/call_args.hpp"
#include "runtime/context.hpp"
#include "runtime/program.hpp"
#include "runtime/service.hpp"
#include "runtime/url.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace runtime {

// A service with one command answered at once ("echo") and one answered from a worker thread
// ("later"); both answer with their `text` argument. `handled()` counts the calls it took, so a
// test can tell a call that was handled and answered into nothing from one that never arrived.
class NotesService final : public Service {
  public:
    explicit NotesService(bool setup_fails = false) : setup_fails_(setup_fails) {}

    // Shared, so that it can be read after the service has moved into the application.
    [[nodiscard]] std::shared_ptr<std::atomic<int>> handled() const { return handled_; }

    std::string_view name() const override { return "notes"; }
    Result<void> setup(const ServiceContext& context) override {
        if (setup_fails_) {
            return Error{"notes cannot start", ErrorCode::Unavailable};
        }
        workers_ = &context.workers;
        return {};
    }
    std::string page_script() const override { return "window.notesReady = true;"; }
    bool handle(std::string_view command, HostCall& call) override {
        if (command != "echo" && command != "later") {
            return false;
        }
        ++*handled_;
        auto text = required_string_arg(call, "text", command);
        if (!text) {
            call.reply(CallAnswer::failure(text.error().message));
        } else if (command == "echo") {
            call.reply(CallAnswer::success(*text));
        } else {
            workers_->spawn([reply = std::move(call.reply), text = *text] {
                reply(CallAnswer::success(text));
            });
        }
        return true;
    }

  private:
    bool setup_fails_;
    WorkerPool* workers_ = nullptr;
    std::shared_ptr<std::atomic<int>> handled_ = std::make_shared<std::atomic<int>>(0);
};

inline GrantEntry local_main() {
    return {CallOrigin::local(), {"main"}, {}, std::nullopt};
}

inline AppContext notes_context() {
    AppContext context;
    WindowSettings main;
    main.title = "Notes";
    context.config.windows.push_back(main);
    WindowSettings later;
    later.label = "later";
    later.create = false;
    context.config.windows.push_back(later);
    context.package.name = "Notes";
    // Used only by the development-server build.
    context.config.build.dev_url = parse_url("http://localhost:5173/").value();
    context.assets = std::make_unique<AssetTable>(std::span<const AssetEntry>{}, 0,
                                                  std::span<const Displacement>{});
    GrantTable grants;
    grants.allowed["plugin:notes|echo"] = {local_main()};
    grants.allowed["plugin:notes|later"] = {local_main()};
    grants.allowed["plugin:notes|open"] = {local_main()};
    context.authority = std::make_unique<PermissionAuthority>(PermissionCatalogue{}, grants);
    return context;
}

inline ProgramSettings notes_program() {
    return {.log_prefix = "notes: ",
            .fatal_error_status = 3,
            .first_page_colour = std::nullopt,
            .link_opening = LinkOpening{"notes", "echo", "text", {"https://"}}};
}

// The scripts the page was asked to run, from any thread.
class PageScripts {
  public:
    ScriptRunner runner() {
        return [this](std::string script) {
            const std::lock_guard lock(mutex_);
            scripts_.push_back(std::move(script));
            arrived_.notify_all();
        };
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return scripts_.size() >= count; });
        return scripts_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> scripts_;
};

} // namespace runtime
