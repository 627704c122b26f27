#include "lote/progresso_terminal.h"

#include <cstdio>
#include <unistd.h>

ProgressoTerminal::ProgressoTerminal(QString etapa) : etapa_(std::move(etapa)), terminal_(isatty(2) == 1)
{
    relogio_.start();
}

ProgressoTerminal::~ProgressoTerminal()
{
    if (mostrado_)
        std::fputs("\r\033[K", stderr);
}

void ProgressoTerminal::etapa(const QString &nome)
{
    etapa_ = nome;
    ultimo_ = -1;
    (*this)(0);
}

void ProgressoTerminal::operator()(int porMil)
{
    if (!terminal_ || relogio_.elapsed() < 1000)
        return;
    const int porCento = porMil / 10;
    if (porCento == ultimo_)
        return;
    ultimo_ = porCento;
    mostrado_ = true;
    std::fprintf(stderr, "\r\033[K%s… %d%%", etapa_.toUtf8().constData(), porCento);
    std::fflush(stderr);
}
