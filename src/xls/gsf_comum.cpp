/*
 * Runs libgsf's one-time setup and routes its log messages to a handler that drops them.
 */
#include "xls/gsf_comum.h"

#include <mutex>

namespace xls {

namespace {
void ignorarMensagem(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}
} // namespace

void iniciarGsf()
{
    // Concurrent first callers wait until setup finishes; later calls return at once.
    static std::once_flag uma;
    std::call_once(uma, [] {
        gsf_init();
        const auto niveis = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE
                                           | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        // Only these four domains are silenced; messages from any other domain still reach GLib's
        // default handler.
        for (const char *dominio : {"libgsf", "libgsf:msole", "libgsf:utils", "GLib-GObject"})
            g_log_set_handler(dominio, niveis, ignorarMensagem, nullptr);
    });
}

} // namespace xls
