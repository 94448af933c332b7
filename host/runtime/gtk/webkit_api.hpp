#pragma once

// The WebKit C API of this backend's engine (WebKitGTK 4.1), for the sources of webkit/ that
// both backends compile, each against its own engine.
#include <webkit2/webkit2.h>
