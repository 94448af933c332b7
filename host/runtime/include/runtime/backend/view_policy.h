/* What the page's view may do, what it answers a page that asks for a permission, and how much
 * its engine keeps of what it loaded. The core hands these to the backend with each view's
 * description and with the engine's settings; a backend only maps each field to its engine's own
 * setting. C, so that the bench's bare web view (bench/baseline) measures the same view from this
 * one header. */
#ifndef VIEW_POLICY_H
#define VIEW_POLICY_H

#include <stdbool.h>

/* What a page that asks for a device or a permission gets: camera, microphone, location,
 * notifications, pointer lock and the like. */
typedef enum { VIEW_PERMISSION_DENY, VIEW_PERMISSION_GRANT } ViewPermissionAnswer;

/* How much of what it has loaded the engine keeps, from least to most. */
typedef enum {
    VIEW_CACHE_DOCUMENT_VIEWER,
    VIEW_CACHE_DOCUMENT_BROWSER,
    VIEW_CACHE_WEB_BROWSER
} ViewCacheModel;

typedef struct {
    /* The inspector, and the context menu's way to it. */
    bool developer_tools;
    /* Tab stops on links as on the page's other controls. */
    bool tab_stops_on_links;
    /* Swipes that go back and forward through the view's history. */
    bool back_forward_gestures;
    /* Pages left behind kept alive, to be shown again at once. */
    bool page_cache;
    /* The page's console messages on the program's standard output. */
    bool console_output;
    /* Whether a script's request for a window without the user's click reaches the navigation
     * decision at all (WebKit's "JavaScript can open windows automatically"). It never makes
     * the view open a second one (backend.hpp, start_view). */
    bool script_opened_windows;
    /* Compositing on the GPU. */
    bool gpu_drawing;
    ViewPermissionAnswer permissions;
} ViewPolicy;

/* The page's view. The page is the program's own and complete: nothing in it is for inspecting,
 * and the inspector would let whoever opens it run script with the page's bridge; its console
 * messages are no output of the program. It never navigates, so there is no history to swipe
 * through and no page to keep for coming back. Keyboard users reach its one link with Tab. It
 * needs no device, and it opens no window of its own (links the user follows go to the default
 * browser). One small page needs no GPU compositing: without a GPU (virtual and remote displays)
 * the accelerated path draws through a software renderer, about 135 ms later to the first frame
 * and with about 77 MiB more (WebKitGTK 2.50 under Xvfb). */
static const ViewPolicy page_view_policy = {
    .developer_tools = false,
    .tab_stops_on_links = true,
    .back_forward_gestures = false,
    .page_cache = false,
    .console_output = false,
    .script_opened_windows = false,
    .gpu_drawing = false,
    .permissions = VIEW_PERMISSION_DENY,
};

/* One local page that never navigates needs no large memory cache. */
static const ViewCacheModel page_cache_model = VIEW_CACHE_DOCUMENT_VIEWER;

#endif
