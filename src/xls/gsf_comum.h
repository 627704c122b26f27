#pragma once
// What the two users of libgsf (the container and the streaming reader) share.
// Include it first: GLib's headers use names that Qt defines as macros ("signals").

#include <gsf/gsf.h>

#include <memory>

namespace xls {

// Owns one GObject reference.
struct SoltarGObject {
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using Ref = std::unique_ptr<T, SoltarGObject>;

// Initialises libgsf once. Its complaints about damaged files are kept off the terminal:
// every failure reaches the caller as an ErroXls with a message of our own.
void iniciarGsf();

} // namespace xls
