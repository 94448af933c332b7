#pragma once

#include <glib-object.h>
#include <utility>

namespace runtime::glib {

// Owning handles for GLib and GObject values; those of WebKit and libsoup are in webkit_ptr.hpp,
// so that what uses only GLib and GIO builds against any version of them. Toolkit-neutral: every
// backend on GLib takes them from here.

// Owns a GLib value that has a single owner and one function that frees it (g_free for text).
template <class T, auto Free> class GHandle {
  public:
    GHandle() = default;
    // Takes over a value the caller owns (a "transfer full" return value).
    explicit GHandle(T* owned) : value_(owned) {}
    GHandle(const GHandle&) = delete;
    GHandle& operator=(const GHandle&) = delete;
    GHandle(GHandle&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    GHandle& operator=(GHandle&& other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    ~GHandle() {
        if (value_ != nullptr) {
            Free(value_);
        }
    }

    [[nodiscard]] T* get() const { return value_; }
    // Gives the value to a callee that takes it over ("transfer full" parameters).
    [[nodiscard]] T* release() { return std::exchange(value_, nullptr); }
    explicit operator bool() const { return value_ != nullptr; }

  private:
    T* value_ = nullptr;
};

// Holds one reference to a reference-counted GLib value; copies take another reference.
template <class T, auto Ref, auto Unref> class GRefPtr {
  public:
    GRefPtr() = default;
    // Takes over a reference the caller already owns (a "transfer full" return value).
    explicit GRefPtr(T* owned) : value_(owned) {}
    GRefPtr(const GRefPtr& other) : value_(other.value_) {
        if (value_ != nullptr) {
            Ref(value_);
        }
    }
    GRefPtr(GRefPtr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    GRefPtr& operator=(GRefPtr other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    ~GRefPtr() {
        if (value_ != nullptr) {
            Unref(value_);
        }
    }

    // Adds a reference to a value the caller does not own ("transfer none").
    [[nodiscard]] static GRefPtr share(T* borrowed) {
        if (borrowed != nullptr) {
            Ref(borrowed);
        }
        return GRefPtr(borrowed);
    }

    [[nodiscard]] T* get() const { return value_; }
    // Gives the reference to a callee that takes it over ("transfer full" parameters).
    [[nodiscard]] T* release() { return std::exchange(value_, nullptr); }
    explicit operator bool() const { return value_ != nullptr; }

  private:
    T* value_ = nullptr;
};

template <class T> using GObjectPtr = GRefPtr<T, g_object_ref, g_object_unref>;
using GCharPtr = GHandle<gchar, g_free>;
using GErrorPtr = GHandle<GError, g_error_free>;
// A list whose cells are owned, not what they point at.
using GListPtr = GHandle<GList, g_list_free>;
using GBytesPtr = GRefPtr<GBytes, g_bytes_ref, g_bytes_unref>;
using GMainContextPtr = GRefPtr<GMainContext, g_main_context_ref, g_main_context_unref>;
using GSourcePtr = GRefPtr<GSource, g_source_ref, g_source_unref>;

// A weak reference to a GObject, for callbacks that may outlive it. Neither copied nor moved:
// GLib keeps the reference's own address.
template <class T> class GWeakPtr {
  public:
    explicit GWeakPtr(T* object) { g_weak_ref_init(&ref_, object); }
    GWeakPtr(const GWeakPtr&) = delete;
    GWeakPtr& operator=(const GWeakPtr&) = delete;
    ~GWeakPtr() { g_weak_ref_clear(&ref_); }

    // A strong reference while the object lives, empty once it is gone.
    [[nodiscard]] GObjectPtr<T> lock() const {
        return GObjectPtr<T>(static_cast<T*>(g_weak_ref_get(const_cast<GWeakRef*>(&ref_))));
    }

  private:
    GWeakRef ref_;
};

} // namespace runtime::glib
