#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP. Most of the time nothing of ours lies on the disk
// under a name (standard input is copied to a file without one), so the signal ends the
// program at once, as it would any tool. While a workbook is being written beside its
// target (ZonaDeArquivos), the first signal only asks the writing to stop: the writer's
// progress calls PararSeInterrompido, which throws Interrupcao; the writer then removes
// its hidden file, and main ends the program by the same signal. A second signal ends it
// at once.

#include <csignal>

struct Interrupcao {
    int sinal;
};

// Installs the handlers; main calls it first.
void InstalarTratamentoDeSinais();

// Throws Interrupcao when a signal came inside a zone.
void PararSeInterrompido();

// The signal that came inside a zone, or 0.
int SinalRecebido();

// Ends the process by sinal, as the signal's default action would have.
[[noreturn]] void TerminarPeloSinal(int sinal);

class ZonaDeArquivos {
public:
    ZonaDeArquivos();
    ~ZonaDeArquivos();
    ZonaDeArquivos(const ZonaDeArquivos &) = delete;
    ZonaDeArquivos &operator=(const ZonaDeArquivos &) = delete;
};
