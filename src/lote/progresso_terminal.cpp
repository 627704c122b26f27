/*
 * Draws one percentage line on standard error and redraws it in place. The object currently shown
 * is kept in a file-wide pointer, so the eraser registered with DefinirApagadorDeProgresso can
 * clear the line before any message; apagar or the destructor wipes it.
 */
#include "lote/progresso_terminal.h"

#include "lote/interrupcao.h"
#include "lote/lote_comum.h"

#include <cstdio>
#include <unistd.h>

namespace {
ProgressoTerminal *g_mostrando = nullptr; // the one whose line is on the terminal
}

ProgressoTerminal::ProgressoTerminal(QString etapa) : etapa_(std::move(etapa)), terminal_(isatty(2) == 1)
{
    relogio_.start();
}

ProgressoTerminal::~ProgressoTerminal() { apagar(); }

void ProgressoTerminal::apagar()
{
    if (!mostrado_)
        return;
    // Carriage return, then the terminal sequence that erases to the end of the line.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    mostrado_ = false;
    ultimo_ = -1;
    if (g_mostrando == this) {
        g_mostrando = nullptr;
        DefinirApagadorDeProgresso(nullptr);
    }
}

void ProgressoTerminal::etapa(const QString &nome)
{
    etapa_ = nome;
    ultimo_ = -1;
    (*this)(0);
}

void ProgressoTerminal::operator()(int porMil)
{
    PararSeInterrompido();
    if (!terminal_ || relogio_.elapsed() < 1000)
        return;
    const int porCento = porMil / 10;
    // Redrawn only when the whole percent changes: 453 and 459 both show 45%.
    if (porCento == ultimo_)
        return;
    ultimo_ = porCento;
    mostrado_ = true;
    g_mostrando = this;
    DefinirApagadorDeProgresso([] {
        if (g_mostrando)
            g_mostrando->apagar();
    });
    std::fprintf(stderr, "\r\033[K%s… %d%%", etapa_.toUtf8().constData(), porCento);
    std::fflush(stderr);
}
