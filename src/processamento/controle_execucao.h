#pragma once
// What the caller of a run holds while it works: how far it got, and a way to ask it to
// stop. Every front passes one: the window (its worker's progress bar and "Cancelar"),
// plandora-lote (the terminal's progress) and the server (nothing, or its shutdown).

#include <functional>
#include <stop_token>

struct ControleExecucao {
    // How far the run got, in thousandths; called on the thread that started the run.
    std::function<void(int porMil)> progresso;
    // Asked to stop: the run ends at its next block and reports ExecucaoInterrompida.
    std::stop_token parada;

    void informar(int porMil) const
    {
        if (progresso)
            progresso(porMil);
    }
    bool pedidaParada() const { return parada.stop_requested(); }
};

// Thrown out of a run that was asked to stop, where the run cannot simply return (deep in
// a reader). Not an error: it carries no code and no message, and the fronts catch it to
// leave the data, the files and the window as they were.
struct ExecucaoInterrompida {};
