// Prints what the calculator's headers decide, as one JSON object, for the test that holds the
// bare view to them (bench/engine_settings.test.ts): the view's settings and cache model in the
// terms bench_baseline --report uses, and the script engine's options.

#include "runtime/backend/engine_options.h"
#include "runtime/backend/view_policy.h"

#include <stdio.h>

static const char* json_bool(bool value) {
    return value ? "true" : "false";
}

static const char* cache_model_name(ViewCacheModel model) {
    switch (model) {
    case VIEW_CACHE_DOCUMENT_VIEWER:
        return "document-viewer";
    case VIEW_CACHE_DOCUMENT_BROWSER:
        return "document-browser";
    case VIEW_CACHE_WEB_BROWSER:
        return "web-browser";
    }
    return "other";
}

int main(void) {
    const ViewPolicy* policy = &page_view_policy;
    printf("{\"settings\":{\"developer_tools\":%s,\"tab_stops_on_links\":%s,"
           "\"back_forward_gestures\":%s,\"page_cache\":%s,\"console_output\":%s,"
           "\"script_opened_windows\":%s,\"gpu_drawing\":%s,\"cache_model\":\"%s\"},"
           "\"engine_options\":[",
           json_bool(policy->developer_tools), json_bool(policy->tab_stops_on_links),
           json_bool(policy->back_forward_gestures), json_bool(policy->page_cache),
           json_bool(policy->console_output), json_bool(policy->script_opened_windows),
           json_bool(policy->gpu_drawing), cache_model_name(page_cache_model));
    for (size_t i = 0; i < sizeof engine_options / sizeof engine_options[0]; i++) {
        printf("%s[\"%s\",\"%s\"]", i > 0 ? "," : "", engine_options[i][0], engine_options[i][1]);
    }
    printf("]}\n");
    return 0;
}
