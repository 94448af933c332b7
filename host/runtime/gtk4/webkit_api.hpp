#pragma once

// The WebKit C API of this backend's engine (WebKitGTK 6.0), for the sources of webkit/ that
// both backends compile, each against its own engine.
#include <webkit/webkit.h>
