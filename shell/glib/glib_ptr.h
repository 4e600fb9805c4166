#pragma once

// Owners for what GLib hands over with a reference or an allocation, so
// that every early return and every exception lets go of it once.
//
//   glib::Owned<GFile> file{g_file_new_for_uri(uri)};
//   glib::Text text{g_file_get_uri(file.get())};
//   glib::Owned<WebKitWebView> held = glib::retain(view);

#include <gio/gio.h>

#include <memory>

namespace tessik::shell::glib {

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// A GObject of which this owner holds one reference.
template <class T>
using Owned = std::unique_ptr<T, ObjectRelease>;

// Takes a reference of its own to an object someone else holds.
template <class T>
Owned<T> retain(T* object) {
    return Owned<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// A reference of its own for a callback that must be copyable.
template <class T>
std::shared_ptr<T> share(T* object) {
    return std::shared_ptr<T>(static_cast<T*>(g_object_ref(object)), ObjectRelease{});
}

struct MemoryRelease {
    void operator()(gpointer memory) const { g_free(memory); }
};

// A gchar* (or any g_malloc'ed block) to be g_free'd.
using Text = std::unique_ptr<gchar, MemoryRelease>;

// Anything else GLib hands over with a function of its own to release it:
// `glib::OwnedBy<GUri, g_uri_unref> address{g_uri_parse(...)};`
template <auto Release>
struct ReleaseWith {
    template <class T>
    void operator()(T* resource) const {
        Release(resource);
    }
};

template <class T, auto Release>
using OwnedBy = std::unique_ptr<T, ReleaseWith<Release>>;

using Error = OwnedBy<GError, g_error_free>;
using Bytes = OwnedBy<GBytes, g_bytes_unref>;
using Variant = OwnedBy<GVariant, g_variant_unref>;

// For a GError** out-parameter: `glib::Error error; call(..., out(error));`.
// The error lands in its owner at the end of the full expression, so use
// one out() per expression.
class ErrorOut {
public:
    explicit ErrorOut(Error& owner) : m_owner(owner) {}
    ErrorOut(const ErrorOut&) = delete;
    ErrorOut& operator=(const ErrorOut&) = delete;
    ~ErrorOut() { m_owner.reset(m_error); }
    operator GError**() { return &m_error; }

private:
    Error& m_owner;
    GError* m_error = nullptr;
};

inline ErrorOut out(Error& owner) { return ErrorOut(owner); }

}  // namespace tessik::shell::glib
