#pragma once

#include "runtime/backend/application.hpp"
#include "runtime/backend/page_call.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// A text message the page posted on the message channel: read into a call and handed to the
// dispatcher, or dropped with one line saying why. `page.run_script` is the backend's reply
// runner; the core counts it among the live reply routes for as long as any copy of it exists.
void receive_page_message(const Application& app, std::string_view message, PageContext page);

// A message the page posted on the message channel that is not text: dropped, with one line.
void drop_page_message_not_text();

// The reply routes still held anywhere: by a call not yet answered, or by an answered one that
// something failed to let go of. Zero once every call has been answered and let go of.
[[nodiscard]] long live_reply_routes();

// A navigation the web view asks about, in the toolkit's terms turned plain.
struct NavigationRequest {
    enum class Kind {
        Navigation, // the view's own page would change
        NewWindow,  // the page asks for a new window (window.open, target="_blank")
        Response,   // a response arrived for a navigation already allowed
        Other,      // a decision the backend cannot read (a kind a later engine may add)
    };
    Kind kind = Kind::Navigation;
    std::string address;
    bool link_clicked = false;
    bool user_gesture = false;
    // The view's current page, for the labels of a link message.
    PageContext page;
};

enum class NavigationVerdict {
    EngineDefault, // the engine decides as it would (responses)
    Allow,
    Refuse,
};

// Pages of the application's own origins may load; a link the user followed out of the page
// goes to the program's link opener as a call message of its own, through the same admission
// as the page's calls (its answer goes nowhere), and stays refused in the view; everything else
// is refused. A decision of a kind the backend cannot read is refused too: nothing the core has
// not judged reaches the page, whatever a later engine asks.
[[nodiscard]] NavigationVerdict decide_navigation(const Application& app,
                                                  NavigationRequest request);

} // namespace runtime
