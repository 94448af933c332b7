#pragma once

// The fixed parts of the page scripts. Values that vary per run or per window (the invocation
// key, the labels, the generated helper names) are spliced in as JSON by bridge_scripts.cpp, at
// the places where each text below ends or where the comments say.

#include <string_view>

namespace runtime::scripts {

// The message channel, first of all; the channel's name (message_channel_name) as JSON,
// `message_channel_middle`, the name again, `message_channel_end`. The page-global of that name
// over the web view's script message handler of that name, where WebKit engines put it. The
// handler is taken at document start and the global can be neither replaced nor redefined, so no
// script of the page can redirect the calls that later scripts send through it.
inline constexpr std::string_view message_channel_start = R"js((function () {
  const handler = window.webkit.messageHandlers[)js";
inline constexpr std::string_view message_channel_middle = R"js(];
  Object.defineProperty(window, )js";
inline constexpr std::string_view message_channel_end = R"js(, {
    value: Object.freeze({ postMessage: (message) => handler.postMessage(message) }),
    writable: false,
    configurable: false,
  });
})();
)js";

// Marker and bridge. Guarded so that a second run keeps the bridge that is already there.
inline constexpr std::string_view marker_and_bridge = R"js((function () {
  if (!Object.prototype.hasOwnProperty.call(window, 'isHostApp')) {
    Object.defineProperty(window, 'isHostApp', { value: true, enumerable: true });
  }
  if (!('__HOST_INTERNALS__' in window)) {
    Object.defineProperty(window, '__HOST_INTERNALS__', {
      value: { plugins: {} },
      enumerable: true,
    });
  }
})();
)js";

// Call transport; the channel's name as JSON, `call_transport_middle`, the key as JSON,
// `call_transport_end`. The channel is taken now, before any page script could replace the
// page-global.
inline constexpr std::string_view call_transport_start = R"js((function () {
  const channel = window[)js";
inline constexpr std::string_view call_transport_middle = R"js(];
  const invokeKey = )js";
inline constexpr std::string_view call_transport_end = R"js(;
  Object.defineProperty(window.__HOST_INTERNALS__, 'postMessage', {
    value: function postMessage(message) {
      channel.postMessage(JSON.stringify(Object.assign({}, message, { __invokeKey: invokeKey })));
    },
  });
})();
)js";

// Metadata; the window label, `metadata_middle`, the web-view label, `metadata_end`.
inline constexpr std::string_view metadata_start = R"js((function () {
  const windowLabel = )js";
inline constexpr std::string_view metadata_middle = R"js(;
  const webviewLabel = )js";
inline constexpr std::string_view metadata_end = R"js(;
  Object.defineProperty(window.__HOST_INTERNALS__, 'metadata', {
    value: Object.freeze({
      currentWindow: Object.freeze({ label: windowLabel }),
      currentWebview: Object.freeze({ label: webviewLabel }),
    }),
    enumerable: true,
  });
})();
)js";

// Core script; the listener table's name, `core_middle`, the dispatch function's name,
// `core_end`. Callbacks live in a closure so the page can only reach them through the bridge.
inline constexpr std::string_view core_start = R"js((function () {
  const listenersName = )js";
inline constexpr std::string_view core_middle = R"js(;
  const dispatchName = )js";
inline constexpr std::string_view core_end = R"js(;
  const internals = window.__HOST_INTERNALS__;
  const define = (target, name, value) =>
    Object.defineProperty(target, name, { value, enumerable: true });
  const deepFreeze = (object) => {
    for (const key of Object.getOwnPropertyNames(object)) {
      const value = object[key];
      if (value !== null && typeof value === 'object') {
        deepFreeze(value);
      }
    }
    return Object.freeze(object);
  };

  define(internals, 'callPattern', deepFreeze({ pattern: 'plain' }));

  define(internals, 'ipc', function ipc(message) {
    internals.postMessage(message);
  });

  define(internals, 'toAssetUrl', function toAssetUrl(path, scheme = 'asset') {
    return scheme + '://localhost/' + encodeURIComponent(path);
  });

  const callbacks = new Map();
  const freshId = () => {
    const ids = new Uint32Array(1);
    do {
      crypto.getRandomValues(ids);
    } while (callbacks.has(ids[0]));
    return ids[0];
  };
  const registerCallback = (callback, once) => {
    const id = freshId();
    callbacks.set(id, (data) => {
      if (once) {
        callbacks.delete(id);
      }
      return callback && callback(data);
    });
    return id;
  };
  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };
  const runCallback = (id, data) => {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    }
  };
  define(internals, 'registerCallback', registerCallback);
  define(internals, 'unregisterCallback', unregisterCallback);
  define(internals, 'runCallback', runCallback);

  define(internals, 'invoke', function invoke(cmd, args = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = registerCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = registerCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      internals.ipc({ cmd, callback, error, payload: args, options });
    });
  });

  define(window, listenersName, {});
  define(window, dispatchName, function dispatchEvent(event) {
    const entries = window[listenersName][event.event] || [];
    for (const entry of entries.slice()) {
      runCallback(entry.handlerId, event);
    }
  });
})();
)js";

// The shell's own services, each run wrapped in a function like every service script.

inline constexpr std::string_view path_service = R"js(Object.defineProperty(
  window.__HOST_INTERNALS__.plugins, 'path', {
    value: Object.freeze({ sep: '/', delimiter: ':' }),
    enumerable: true,
  });)js";

// Followed by the listener table's name and `event_service_end`.
inline constexpr std::string_view event_service_start = R"js(const listenersName = )js";
inline constexpr std::string_view event_service_end = R"js(;
  Object.defineProperty(window, '__HOST_EVENTS__', {
    value: Object.freeze({
      unregisterListener(event, eventId) {
        const entries = window[listenersName][event];
        if (!entries) {
          return;
        }
        const index = entries.findIndex((entry) => entry.eventId === eventId);
        if (index !== -1) {
          window.__HOST_INTERNALS__.unregisterCallback(entries[index].handlerId);
          entries.splice(index, 1);
        }
      },
    }),
    enumerable: true,
  });)js";

// A press starts a move; a double press released where it went down toggles maximizing.
// Followed by the window service's command prefix as JSON and `window_service_end`.
inline constexpr std::string_view window_service_start = R"js(const windowCommand = )js";
inline constexpr std::string_view window_service_end = R"js(;
  const internals = window.__HOST_INTERNALS__;
  const attribute = 'data-host-drag-region';
  const inDragRegion = (target) => {
    if (!target || typeof target.getAttribute !== 'function') {
      return false;
    }
    const value = target.getAttribute(attribute);
    return value !== null && value !== 'false';
  };
  const send = (command) => {
    internals.invoke(windowCommand + command).catch(() => {});
  };
  let doublePress = null;
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !inDragRegion(event.target)) {
      return;
    }
    event.preventDefault();
    if (event.detail === 2) {
      doublePress = { x: event.clientX, y: event.clientY };
      return;
    }
    doublePress = null;
    send('start_dragging');
  });
  document.addEventListener('mouseup', (event) => {
    const press = doublePress;
    doublePress = null;
    if (!press || event.button !== 0 || !inDragRegion(event.target)) {
      return;
    }
    if (event.clientX === press.x && event.clientY === press.y) {
      send('internal_toggle_maximize');
    }
  });)js";

// Followed by the print command's name as JSON and `webview_service_end`.
inline constexpr std::string_view webview_service_start = R"js(const printCommand = )js";
inline constexpr std::string_view webview_service_end = R"js(;
  window.print = function print() {
    window.__HOST_INTERNALS__.invoke(printCommand).catch(() => {});
  };)js";

} // namespace runtime::scripts
