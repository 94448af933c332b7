#pragma once

// Everything a platform backend does, in one place. The core decides; a backend turns each of
// these calls into its toolkit's and each toolkit event into one core call (a toolkit value in,
// a core call, a toolkit value out), and decides nothing of its own: where a toolkit leaves a
// choice open, the value to take or the duty is written here. A backend implements `Backend` and
// defines `AppBuilder::run` as below, so a program links the core and one backend. The backend on
// GTK and WebKitGTK (gtk/) is one class, built as one library per toolkit generation (GTK 3 with
// WebKitGTK 4.1, GTK 4 with WebKitGTK 6.0) from the files of gtk/ and those of the generation's
// folder: gtk/ holds everything written against WebKit's C API and everything the two toolkits
// do alike, with the engine's two API generations told apart in gtk/webkit_api.h alone;
// gtk/gtk3/ and gtk/gtk4/ hold only what their toolkit does its own way (opening the display,
// the window and its icons, the About panel's picture, full screen, the hook that hands the
// user's input to the web process's watch). A backend on another platform is a folder beside
// gtk/. Its build-mode hooks are files too, one per mode, picked by the build (see the end of
// this header).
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
//   which begins it with the program's prefix, escapes every control character in it and writes
//   it whole; none is written directly. The core words every line: the backend hands over facts
//   (why its toolkit failed, a system's own words), not sentences of its own.
// - The way out. The process ends only through end_process (report.hpp): AppBuilder::run is
//     auto app = build_application(std::move(context), std::move(services_), std::move(setup_),
//                                  std::move(program_));
//     if (!app) return app.error();
//     <the backend, made for *app>; auto status = run_application(backend, *app);
//     if (!status) return status.error();
//     end_process(status.value());
//   keeping the application and the backend alive until then, and never calls exit() itself.
//   Nothing of the web engine is flushed or shut down first, and nothing need be: the engine's
//   own processes hold the page's website data (local storage among it) and write it out, also
//   when the program ends without a word (WebKit's network process writes local storage itself
//   and finishes when its connection to the program closes), so what the page saved just before
//   Quit, or just before the program was killed, is there at the next start. A backend whose
//   engine keeps such data in the program's own process writes it out as the page saves it.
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
#include "runtime/backend/sandbox_policy.hpp"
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
#include <string_view>
#include <vector>

namespace runtime::backend {

// One option of the page's script engine, JavaScriptCore, by the name under which the engine
// reads it from the environment of the process it runs in ("JSC_useJIT").
struct EngineOption {
    std::string_view name;
    std::string_view value;

    bool operator==(const EngineOption&) const = default;
};

// What a backend sets up in the process before its toolkit starts, as the core decides it.
struct ProcessPreparation {
    // The script engine's options for the page's web processes, every one of them to be set
    // (runtime/backend/engine_options.h says which and why: among them, no just-in-time
    // compilers, which the engine runs by default, so a backend that sets nothing ships with
    // them on).
    std::vector<EngineOption> engine_options;
    // Whether the toolkit composites the window on the GPU; never where the page is drawn
    // without one (ViewPolicy::gpu_drawing), so that window and page are drawn the same way. A
    // toolkit that composites on the GPU by default (GTK 4: its GL renderer, through software GL
    // on a machine without a GPU) takes its software renderer instead (GSK_RENDERER=cairo),
    // through set_program_variable, so that a user's own choice stands and nothing the program
    // launches for the user inherits it.
    bool gpu_compositing = false;
};

// Why the toolkit did not start, for the core to word.
enum class ToolkitFailure {
    // The toolkit takes no application under the configuration's identifier (GLib's rules).
    IdentifierRefused,
    // No display could be reached: no window system, or none that lets the program in.
    NoDisplay,
    // The toolkit made no application object under the identifier.
    NoApplication,
};

// The error a failed start_toolkit stops the start with, in the core's words.
[[nodiscard]] Error toolkit_failure_error(ToolkitFailure failure, const AppConfig& config);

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

// A window setting some toolkit cannot carry out (GTK 4 leaves each to the window manager alone).
enum class WindowSetting {
    AlwaysOnTop,  // always_on_top set: kept above the other windows
    SkipTaskbar,  // skip_taskbar set: left off the task bar
    NotFocusable, // focusable unset: never given the keyboard focus
};

// The line that says `window` asks for `setting`, which the toolkit cannot carry out.
[[nodiscard]] std::string window_setting_message(const WindowSettings& window,
                                                 WindowSetting setting);

// Ends the start with that line as its fatal error (end_with_fatal_error), rather than a window
// that silently does otherwise.
[[noreturn]] void window_setting_not_carried_out(const WindowSettings& window,
                                                 WindowSetting setting);

class Backend {
  public:
    virtual ~Backend() = default;

    // The platform's folders for the user's application data and caches, under which the core
    // makes the application's own (make_engine_folders).
    [[nodiscard]] virtual EngineFolders user_folders() = 0;

    // Prepares the process before the toolkit starts, while no other thread reads the
    // environment; the first call after user_folders:
    // - sets every one of `preparation.engine_options` where the engine's web processes read
    //   them: for an engine whose web processes inherit the program's environment (WebKitGTK),
    //   there, through set_program_variable (program_environment.hpp), so that what the program
    //   launches for the user gets the user's environment, not these; an engine that takes its
    //   options another way is given them that way;
    // - where the engine sandboxes its web process through bwrap (runtime/backend/
    //   sandbox_policy.hpp: WebKitGTK), carries out decide_accessibility_bus on
    //   AT_SPI_BUS_ADDRESS, given which of the sockets it names exist, and reports its line: the
    //   sandbox binds the folder the address names, and would fail to start, ending the
    //   program, over one that is gone.
    // - where the engine takes the sandbox's choice from the environment only (WebKitGTK 6.0
    //   sandboxes its web processes always, unless WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is
    //   set), waits for the try of bwrap here and carries out decide_sandbox here, through
    //   set_program_variable: once the toolkit runs, its threads read the environment.
    virtual void prepare_process(const ProcessPreparation& preparation) = 0;

    // Starts the toolkit: the program's names (identifier and product name) for docks and task
    // switchers, then the connection to the display. Nothing when it started, else why not
    // (the core words it). Sets the process locale from the user's environment
    // (setlocale(LC_ALL, "")) unless the toolkit already does: run_application reads the
    // messages locale right after this call for the page's language, which a skipped locale
    // leaves empty, silently. From then on a broken connection (the display server or
    // compositor ends) ends the program through display_lost, before the toolkit can end it in
    // its own way; and a log message that the toolkit or the web engine raises in the program's
    // process and GLib would end it for (an error, or a message made fatal) ends it through
    // library_failed, before GLib ends it with a trap (glib/fatal_log.hpp says which messages a
    // handler and a writer can see; a failed g_assert is not one of them). Where the engine
    // sandboxes through bwrap, the try of bwrap that start_engine waits for may start here, so
    // that it runs while the toolkit starts.
    [[nodiscard]] virtual std::optional<ToolkitFailure> start_toolkit(const AppConfig& config) = 0;

    // Starts the web engine: persistent website data and cache in `settings.folders`; the page
    // scheme, answering every request on the UI thread with serve_page_request, which is handed
    // the request's address and method (the core reads nothing else of it), marked secure and
    // allowed cross-origin requests so that module scripts load from it; the page's preferred
    // language; `settings.cache_model`; the web process sandbox wherever it can start. Where the
    // engine starts the sandbox through bwrap (sandbox_policy.hpp), that is where decide_sandbox
    // says so from a try of bwrap_program with the sandbox's namespaces, waited for
    // sandbox_check_time_limit at most, its line reported: the engine would end the program
    // over a sandbox that cannot start (here, unless the engine took it from the environment in
    // prepare_process). An engine sandboxed by the system keeps its own. The data and cache are
    // every view's, the driver's in the automation build among them. `settings` lives for the
    // call only: the backend keeps what its handlers need (the assets it points to live as long
    // as the application). allow_automation is called here, once the engine exists and before
    // any view.
    [[nodiscard]] virtual Result<void> start_engine(const EngineSettings& settings) = 0;

    // Makes a view for `view` and starts loading its page, before any window exists (the engine
    // takes longest to start). The view:
    // - installs `view.page_scripts` at document start, in the main frame only and on every load,
    //   and registers a script message handler under `message_channel_name` (page_scripts.hpp),
    //   which the page reaches as window.webkit.messageHandlers[message_channel_name] and posts
    //   each message to with postMessage(text): where WebKit engines (WebKitGTK, WKWebView) put
    //   a registered handler, and where the first page script takes it. A backend on an engine
    //   that puts none there defines that object at document start, before the first script;
    // - hands every text message of that handler to receive_page_message on the UI thread, with
    //   the page's address, the window's label for both labels and a reply runner that evaluates
    //   the reply script in the view on the UI thread, from any thread, and holds the view only
    //   weakly; a message that is not text goes to drop_page_message_not_text instead;
    // - asks decide_navigation, on the UI thread, about every navigation and new-window request,
    //   and every policy decision of a kind it cannot read (NavigationRequest::Kind::Other), and
    //   does what it says. It never opens a second view: decide_navigation allows no new
    //   window (a link the user follows out of the page goes to the link opener instead), and a
    //   new view the engine asks for all the same (WebKitGTK's "create", WKUIDelegate's
    //   createWebView) is answered with none, whatever `view.policy.script_opened_windows` says:
    //   that only lets a script's request without the user's click reach decide_navigation;
    // - carries out `view.policy`: each of its settings, and its answer to every permission
    //   request and to every query of a permission's state (navigator.permissions.query: both
    //   WebKitGTK 4.1 and 6.0 ask the program, and pass "denied" on to the page once a request of
    //   its own was refused, "prompt" before);
    // - shows `view.first_colour` until the page has drawn;
    // - when its web process ends, for any reason the engine gives, hands the reason to
    //   web_process_ended and, when that returns, loads `view.start_address` again in the same
    //   view: a new web process, sandboxed as before, with the same scripts and settings, the
    //   first colour shown until the page has drawn again, the window left as it is. The view
    //   keeps one WebProcessEnds for its whole life and hands it to every such call: one made
    //   afresh for each end never counts to the third, and a page whose process ends again and
    //   again would be loaded again for ever.
    //
    // A web process that stops answering. The view keeps one WebProcessSilence
    // (web_process_silence.hpp) with `view.unanswered_limit` for its whole life. Whenever the
    // toolkit gives the view input of the user's (a key, a button, a motion of the pointer, a
    // scroll), the view tells it so; when it answers with a question, the view asks the page
    // that trivial question (WebKitGTK: evaluates "0") and hands the answer back, and keeps one
    // timer set for the clock's next beat, none while it gives none, telling it of each beat.
    // It tells the clock too when the page opens a script dialog and when that dialog closes
    // (WebKitGTK: "script-dialog", and the dialog's widget leaving the view). When a beat finds
    // the limit reached, the view first lets the engine hand over what it has received (a
    // source below the engine's own, G_PRIORITY_LOW under GLib), tells the clock of that moment
    // as of a beat and asks again; only then does it end the process (WebKitGTK:
    // webkit_web_view_terminate_web_process), and that end goes the way of any other above,
    // with WebProcessEnd::Unresponsive as its reason: one line, the page loaded again in a new
    // process, counted with the other ends. A process that answers within the limit is left
    // alone, and so is one that answered while the program itself was held still. Without this
    // a page that loops, or an engine that deadlocks, leaves the window frozen for good, and
    // nobody says why.
    //
    // The build-mode hooks probe_host_state and watch_first_frame are called for the view before
    // it starts loading, so that their handlers are there before the page's first script runs.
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
    // platform_menu_conventions() (menu.hpp), or left out where it answers nothing; the key
    // comes in the desktop's own modifiers, none left for the backend to choose. An entry keeps
    // the action the model names, with its own key, whatever it runs there: two entries that
    // run the same (Hide and Minimize on Linux) keep a key each, which a toolkit that keys
    // actions rather than entries (GTK) loses when the action is named by what it runs. Every
    // entry does what it names, also where the window system makes that hard:
    // - Zoom toggles the window between maximized and its own size, as macOS's Zoom does. A
    //   window manager may refuse to maximize a window of fixed size; Zoom then leaves it as it
    //   is, as zooming a fixed window does on macOS.
    // - Toggle Full Screen fills the screen also with a window of fixed size (resizable off),
    //   which window managers refuse, its size hints saying it can take no other: the backend
    //   lets the window take any size while it is in full screen, and fixes it again at its own
    //   size as soon as it leaves, however it leaves (the entry, its key, the window manager).
    // - About opens the panel as `about` says: its texts, its picture (none: the system's), and
    //   whether it is a modal dialog of the window it was opened over. While it is open, Quit's
    //   key still quits, and Close Window's key closes the panel, the window that has the keys.
    // - When a menu closes, by a choice or by Escape, the keys go back to the view that had
    //   them, as they do on macOS: a toolkit that leaves them on its menu bar (GTK 4) hands them
    //   back, or the next digit the user types goes nowhere.
    virtual void install_menu(const MenuBar& bar, const AboutOptions& about) = 0;

    // Within `ready`: the window around the view `view_index` from its settings (the fields
    // named at the top of this header), with the default icon and its larger sizes; shown when
    // the settings say it is visible. The window carries the icon whether or not the program is
    // installed: a toolkit that gives a window only an icon's name, looked up in the icon theme
    // (GTK 4), serves these images to that lookup through serve_icon_theme (window_icons.hpp),
    // in the folder icon_theme_folder names, under the application identifier. A setting the
    // toolkit cannot carry out (GTK 4 keeps no window above the others, off the task bar or from
    // taking the focus) is handed to window_setting_not_carried_out, the first of them that is
    // set, which ends the start with a line that names it.
    // answer_close_requests is called here for the window's view.
    virtual void open_window(std::size_t view_index, const WindowSettings& settings,
                             const IconImage& icon, std::span<const IconImage> larger_icons) = 0;
};

// Runs `app` on `backend`: folders, process preparation, toolkit, engine, views, loop; the menu,
// the windows and the application's setup once the toolkit is ready. Returns the loop's exit
// status, or the error that stopped the start; a failing setup is a failed start
// (end_with_fatal_error).
[[nodiscard]] Result<int> run_application(Backend& backend, const Application& app);

// Build-mode hooks. Each build links one file per mode from the backend's modes/: the mode's own
// (modes/automation.cpp, modes/bench.cpp) or its empty twin (modes/no_*.cpp), so the release
// path reads straight through. They take the backend's own handles through `Native`, which only
// the backend defines.
struct Native;

namespace modes {

// Whether the views are made for a driver. Only the automation build says yes.
[[nodiscard]] bool views_controlled_by_automation();

// Lets WebKitWebDriver drive the program: the engine hands the driver the first view, as it is,
// with the program's persistent data where the engine lets an automated view keep it (WebKitGTK
// 4.1; 6.0 gives such a view the automation session's ephemeral store, so the tests that read
// what the page saved across starts run on 4.1). Nothing in other builds.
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
