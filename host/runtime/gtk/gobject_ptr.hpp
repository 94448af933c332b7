#pragma once

#include <glib-object.h>

#include <utility>

namespace runtime::gtk {

// Owns one reference to a GObject and releases it when it goes out of scope.
template <class T> class GObjectPtr {
  public:
    GObjectPtr() = default;
    // Takes over a reference the caller already owns (a "transfer full" return value).
    explicit GObjectPtr(T* owned) : object_(owned) {}
    GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
        if (object_ != nullptr) {
            g_object_ref(object_);
        }
    }
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectPtr() {
        if (object_ != nullptr) {
            g_object_unref(object_);
        }
    }

    // Adds a reference to an object the caller does not own ("transfer none").
    static GObjectPtr share(T* borrowed) {
        if (borrowed != nullptr) {
            g_object_ref(borrowed);
        }
        return GObjectPtr(borrowed);
    }

    [[nodiscard]] T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_ = nullptr;
};

} // namespace runtime::gtk
