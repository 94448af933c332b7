#pragma once

// Everything a platform backend does, in one place. The core decides; a backend turns each of
// these calls into its toolkit's and each toolkit event into one core call (GTK value in, core
// call, toolkit value out). A backend lives in a folder of its own (gtk/), implements `Backend`
// and defines `AppBuilder::run` as below, so a program links the core and one backend. Its
// build-mode hooks are files of that folder too, one per mode, picked by the build (see the end
// of this header).
//
// Duties that hold throughout, whichever call they fall in:
// - Threads. run_application and every call of `Backend` run on the thread that started the
//   program, which becomes the UI thread: the event loop runs there, and so does every call
//   into the core from a toolkit event (receive_page_message, decide_navigation,
//   serve_page_request). An event the toolkit delivers on another thread is posted to the UI
//   thread first. Only the reply runners a view hands the core, display_lost and library_failed
//   (faults.hpp) are called from any thread: the last two from wherever the toolkit or the
//   engine meets the fault, since the thread that meets it cannot go on.
// - Standard error. Every line the backend itself writes goes through report() (report.hpp),
//   which begins it with the program's prefix and writes it whole; none is written directly.
// - The way out. The process ends only through end_process (report.hpp): AppBuilder::run is
//     auto app = build_application(std::move(context), std::move(services_), std::move(setup_),
//                                  std::move(program_));
//     if (!app) return app.error();
//     <the backend, made for *app>; auto status = run_application(backend, *app);
//     if (!status) return status.error();
//     end_process(status.value());
//   keeping the application and the backend alive until then, and never calls exit() itself.
// - The window's settings (WindowSettings). The configuration record keeps every field a
//   program may set; a backend honours these, and no other:
//     label: names the window and its view in page calls (the core reads it);
//     create, url: the core starts a view only for the windows made at start, at the address
//       it works out from `url`;
//     title, size (the content area, the page's, without title bar and menu bar), resizable,
//     decorations, closable, always_on_top, skip_taskbar, focusable, visible: the window, as
//       open_window makes it;
//     background_color: the view's first colour (ViewDescription::first_colour, worked out by
//       the core).
//   Every other field keeps the value the configuration gives it, and a backend leaves the
//   window as its toolkit makes it by default: the window system places it (x, y, center), no
//   size limits, the title bar's buttons, frame, shadow and theme as the system draws them, the
//   view's own user agent, its persistent data store, no developer tools, no zoom keys, scripts
//   on. A program that needs one of these honoured needs it added here first.

#include "runtime/backend/application.hpp"
#include "runtime/backend/engine_settings.hpp"
#include "runtime/backend/faults.hpp"
#include "runtime/backend/page_call.hpp"
#include "runtime/backend/page_messages.hpp"
#include "runtime/backend/view_policy.h"
#include "runtime/config.hpp"
#include "runtime/menu.hpp"
#include "runtime/package.hpp"
#include "runtime/result.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace runtime::backend {

// What a backend sets up in the process before its toolkit starts, as the core decides it.
struct ProcessPreparation {
    // Whether the page's script engine may compile scripts to machine code while they run (its
    // just-in-time compilers). The core says no: the page is a few kilobytes of script, which the
    // interpreter runs as well, and without the compilers the web process maps no memory that is
    // written and then executed (runtime/backend/engine_options.h says more). Engines turn them on
    // by default, so a backend that does nothing here ships with them on.
    bool script_compilers = false;
};

// A window's view as the core describes it to the backend.
struct ViewDescription {
    const WindowSettings* window = nullptr;
    // Where the view goes first.
    std::string start_address;
    // The page scripts, in the order they run; the first takes the message channel.
    std::span<const std::string> page_scripts;
    // Shown by the view until its page has drawn; none leaves the engine's default.
    std::optional<std::string> first_colour;
    // The view's settings and its answer to permission requests.
    ViewPolicy policy{};
    // How long the view's web process may go without answering before the view ends it (see
    // start_view).
    std::chrono::milliseconds unanswered_limit{};
};

class Backend {
  public:
    virtual ~Backend() = default;

    // The platform's folders for the user's application data and caches, under which the core
    // makes the application's own (make_engine_folders).
    [[nodiscard]] virtual EngineFolders user_folders() = 0;

    // Prepares the process before the toolkit starts, while no other thread reads the
    // environment; the first call after user_folders. Carries out `preparation` in the engine's
    // own terms (WebKitGTK: JSC_useJIT=false in the environment its web processes inherit), and
    // whatever the engine needs of the environment to start its web process sandbox (on Linux,
    // an accessibility-bus address whose socket is gone is dropped: the sandbox would fail
    // binding it). Variables are set through set_program_variable (program_environment.hpp), so
    // that what the program launches for the user gets the user's environment, not these.
    virtual void prepare_process(const ProcessPreparation& preparation) = 0;

    // Starts the toolkit: the program's names (identifier and product name) for docks and task
    // switchers, then the connection to the display. An error when there is none. Sets the
    // process locale from the user's environment (setlocale(LC_ALL, "")) unless the toolkit
    // already does: run_application reads the messages locale right after this call for the
    // page's language, which a skipped locale leaves empty, silently. From then on a broken
    // connection (the display server or compositor ends) ends the program through
    // display_lost, before the toolkit can end it in its own way; and a fatal error that the
    // toolkit or the web engine raises in the program's process ends it through library_failed,
    // before the library ends it in its own way (GLib: a trap after a fatal log message).
    [[nodiscard]] virtual Result<void> start_toolkit(const AppConfig& config) = 0;

    // Starts the web engine: persistent website data and cache in `settings.folders`; the page
    // scheme, answering every request on the UI thread with serve_page_request, marked secure and
    // allowed cross-origin requests so that module scripts load from it; the page's preferred
    // language; `settings.cache_model`; the web process sandbox wherever it can start.
    [[nodiscard]] virtual Result<void> start_engine(const EngineSettings& settings) = 0;

    // Makes a view for `view` and starts loading its page, before any window exists (the engine
    // takes longest to start). The view:
    // - installs `view.page_scripts` at document start, in the main frame only and on every load,
    //   and a script message handler `message_channel_name` (page_scripts.hpp), which the
    //   first of them takes;
    // - hands every text message of that handler to receive_page_message on the UI thread, with
    //   the page's address, the window's label for both labels and a reply runner that evaluates
    //   the reply script in the view on the UI thread, from any thread, and holds the view only
    //   weakly; a message that is not text is dropped with one line (report);
    // - asks decide_navigation, on the UI thread, about every navigation and new-window request
    //   and does what it says; opens no second view;
    // - carries out `view.policy`: each of its settings, and its answer to every permission
    //   request;
    // - shows `view.first_colour` until the page has drawn;
    // - when its web process ends, for any reason the engine gives, hands the reason to
    //   web_process_ended and, when that returns, loads `view.start_address` again in the same
    //   view: a new web process, sandboxed as before, with the same scripts and settings, the
    //   first colour shown until the page has drawn again, the window left as it is. The view
    //   keeps one WebProcessEnds for its whole life and hands it to every such call: one made
    //   afresh for each end never counts to the third, and a page whose process ends again and
    //   again would be loaded again for ever.
    //
    // A web process that stops answering. Whenever the engine says the view's web process has
    // stopped answering (WebKitGTK: is-web-process-responsive turns false), the view gives it
    // `view.unanswered_limit`; if it has not answered again by then, the view ends it (WebKitGTK:
    // webkit_web_view_terminate_web_process), and that end goes the way of any other above, with
    // WebProcessEnd::Unresponsive as its reason: one line, the page loaded again in a new
    // process, counted with the other ends. A process that answers again within the limit is
    // left alone. Without this a page that loops, or an engine that deadlocks, leaves the window
    // frozen for good, and nobody says why.
    //
    // Returns the view's index, in the order of the calls.
    virtual std::size_t start_view(const ViewDescription& view) = 0;

    // Runs the event loop on the calling thread until the application ends; calls `ready` once,
    // when the toolkit can show windows. The application ends when its last window has closed
    // or the menu's Quit was chosen: the loop then returns 0, with no question to the user and
    // nothing that keeps it running. Returns the loop's exit status.
    [[nodiscard]] virtual int run_loop(std::function<void()> ready) = 0;

    // Within `ready`: the application's menu bar (its entries, keys and the actions they name:
    // About with `about`, Quit, and the window and editing commands) and the About panel. Each
    // entry is shown, run and given its key as desktop_menu_entry answers for
    // platform_menu_conventions(), or left out where it answers nothing.
    virtual void install_menu(const MenuBar& bar, const AboutOptions& about) = 0;

    // Within `ready`: the window around the view `view_index` from its settings (the fields
    // named at the top of this header), with the default icon and its larger sizes; shown when
    // the settings say it is visible.
    virtual void open_window(std::size_t view_index, const WindowSettings& settings,
                             const IconImage& icon, std::span<const IconImage> larger_icons) = 0;
};

// Runs `app` on `backend`: folders, process preparation, toolkit, engine, views, loop; the menu,
// the windows and the application's setup once the toolkit is ready. Returns the loop's exit
// status, or the error that stopped the start; a failing setup is a failed start
// (end_with_fatal_error).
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
