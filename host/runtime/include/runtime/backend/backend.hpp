#pragma once

// Everything a platform backend does, in one place. The core decides; a backend turns each of
// these calls into its toolkit's and each toolkit event into one core call (GTK value in, core
// call, toolkit value out). A backend lives in a folder of its own (gtk/), implements `Backend`
// and defines `AppBuilder::run` as `run_application` with itself, so a program links the core and
// one backend. Its build-mode hooks are files of that folder too, one per mode, picked by the
// build (see the end of this header).

#include "runtime/backend/application.hpp"
#include "runtime/backend/engine_settings.hpp"
#include "runtime/backend/faults.hpp"
#include "runtime/backend/page_call.hpp"
#include "runtime/backend/page_messages.hpp"
#include "runtime/config.hpp"
#include "runtime/menu.hpp"
#include "runtime/package.hpp"
#include "runtime/result.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace runtime::backend {

// A window's view as the core describes it to the backend.
struct ViewDescription {
    const WindowSettings* window = nullptr;
    // Where the view goes first.
    std::string start_address;
    // The page scripts that follow the backend's message channel, in the order they run.
    std::span<const std::string> page_scripts;
    // Shown by the view until its page has drawn; none leaves the engine's default.
    std::optional<std::string> first_colour;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // The platform's folders for the user's application data and caches, under which the core
    // makes the application's own (make_engine_folders).
    [[nodiscard]] virtual EngineFolders user_folders() = 0;

    // Starts the toolkit: the program's names (identifier and product name) for docks and task
    // switchers, then the connection to the display. An error when there is none. From then on
    // a broken connection (the display server or compositor ends) ends the program through
    // display_lost, before the toolkit can end it in its own way.
    [[nodiscard]] virtual Result<void> start_toolkit(const AppConfig& config) = 0;

    // Starts the web engine: persistent website data and cache in `settings.folders`; the page
    // scheme, answering every request on the UI thread with serve_page_request, marked secure and
    // allowed cross-origin requests so that module scripts load from it; the page's preferred
    // language; a small cache model; the web process sandbox wherever it can start.
    [[nodiscard]] virtual Result<void> start_engine(const EngineSettings& settings) = 0;

    // Makes a view for `view` and starts loading its page, before any window exists (the engine
    // takes longest to start). The view:
    // - installs, at document start in the main frame only and on every load, its own message
    //   channel `ipc` (captured so the page cannot redirect it), then `view.page_scripts`;
    // - hands every text message of that channel to receive_page_message, with the page's
    //   address, the window's label for both labels and a reply runner that evaluates the reply
    //   script in the view on the UI thread, from any thread, and holds the view only weakly;
    // - asks decide_navigation about every navigation and new-window request and does what it
    //   says; opens no second view; denies every permission request;
    // - has no developer tools, Tab stops on links, no back-forward gestures, no page cache, no
    //   console output, no script-opened windows, and draws without the GPU;
    // - shows `view.first_colour` until the page has drawn;
    // - when its web process ends, for any reason the engine gives, hands the reason to
    //   web_process_ended and, when that returns, loads `view.start_address` again in the same
    //   view: a new web process, sandboxed as before, with the same scripts and settings, the
    //   first colour shown until the page has drawn again, the window left as it is.
    // Returns the view's index, in the order of the calls.
    virtual std::size_t start_view(const ViewDescription& view) = 0;

    // Runs the event loop on the calling thread until the application ends; calls `ready` once,
    // when the toolkit can show windows. Returns the loop's exit status.
    [[nodiscard]] virtual int run_loop(std::function<void()> ready) = 0;

    // Within `ready`: the application's menu bar (its entries, keys and the actions they name:
    // About with `about`, Quit, and the window and editing commands) and the About panel.
    virtual void install_menu(const MenuBar& bar, const AboutOptions& about) = 0;

    // Within `ready`: the window around the view `view_index` from its settings, with the
    // default icon and its larger sizes; shown when the settings say it is visible.
    virtual void open_window(std::size_t view_index, const WindowSettings& settings,
                             const IconImage& icon, std::span<const IconImage> larger_icons) = 0;
};

// Runs `app` on `backend`: folders, toolkit, engine, views, loop; the menu, the windows and the
// application's setup once the toolkit is ready. Returns the loop's exit status, or the error
// that stopped the start; a failing setup is a failed start (fail_start).
[[nodiscard]] Result<int> run_application(Backend& backend, const Application& app);

// Build-mode hooks. Each build links one file per mode from the backend's folder: the mode's own
// (modes/automation.cpp, modes/bench.cpp) or its empty twin (modes/no_*.cpp), so the release
// path reads straight through. They take the backend's own handles through `Native`, which only
// the backend defines.
struct Native;

namespace modes {

// Whether the views are made for a driver. Only the automation build says yes.
[[nodiscard]] bool views_controlled_by_automation();

// Lets WebKitWebDriver drive the program: the engine hands the driver the first view. Nothing
// in other builds.
void allow_automation(Native& native, const Application& app);

// Lets the end-to-end tests ask view `view_index` what the host still holds once the workers
// have drained: live reply routes, queued tasks, heap in use. Nothing in other builds.
void probe_host_state(Native& native, std::size_t view_index);

// Closes the window around view `view_index` when its page asks to be closed (window.close()),
// the only way WebDriver's "Close Window" reaches the program. Other builds leave such requests
// unanswered: closing the window is not the page's to ask for.
void answer_close_requests(Native& native, std::size_t view_index);

// Reports the page's first frame on standard output, then ends the application after the
// configured linger time, for the benchmarks. Nothing in other builds.
void watch_first_frame(Native& native, std::size_t view_index);

} // namespace modes

} // namespace runtime::backend
