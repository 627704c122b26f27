#include "lote/interrupcao.h"

#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_sinal = 0;
volatile std::sig_atomic_t g_zonas = 0;
constexpr int kSinais[] = {SIGINT, SIGTERM, SIGHUP};

void tratar(int sinal)
{
    if (g_zonas > 0 && g_sinal == 0) {
        g_sinal = sinal;
        return;
    }
    TerminarPeloSinal(sinal);
}

} // namespace

void InstalarTratamentoDeSinais()
{
    struct sigaction acao {};
    acao.sa_handler = tratar;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = 0; // no SA_RESTART: a blocked read or write returns and sees the signal
    for (const int sinal : kSinais) {
        struct sigaction anterior {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (sigaction(sinal, nullptr, &anterior) == 0 && anterior.sa_handler == SIG_IGN)
            continue;
        sigaction(sinal, &acao, nullptr);
    }
}

void PararSeInterrompido()
{
    if (g_sinal != 0)
        throw Interrupcao{int(g_sinal)};
}

int SinalRecebido() { return int(g_sinal); }

void TerminarPeloSinal(int sinal)
{
    // Async-signal-safe only: this also runs inside the handler.
    // A progress line (and the terminal's ^C) is erased.
    if (isatty(STDERR_FILENO) == 1)
        (void)!write(STDERR_FILENO, "\r\033[K", 4);
    struct sigaction padrao {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    sigaction(sinal, &padrao, nullptr);
    sigset_t desbloquear;
    sigemptyset(&desbloquear);
    sigaddset(&desbloquear, sinal);
    sigprocmask(SIG_UNBLOCK, &desbloquear, nullptr);
    raise(sinal);
    _exit(128 + sinal);
}

ZonaDeArquivos::ZonaDeArquivos() { g_zonas = g_zonas + 1; }

ZonaDeArquivos::~ZonaDeArquivos() { g_zonas = g_zonas - 1; }
