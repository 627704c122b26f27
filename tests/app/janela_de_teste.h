#pragma once
// The main window as each window test opens it: the work state as the program starts with
// it, the scripted dialogs emptied, and a size at which every region shows.
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"

#include <QDir>
#include <QTest>
#include <QString>
#include <memory>

inline std::unique_ptr<TFPrincipal> AbrirJanelaDeTeste(DialogosRoteirizados &dialogos)
{
    dialogos = DialogosRoteirizados();
    EstadoTrabalho::FormatoArquivoEntrada.clear();
    EstadoTrabalho::FormatoArquivoSaida.clear();
    EstadoTrabalho::CaminhoArquivoEntrada.clear();
    EstadoTrabalho::ConfigMontada = false;
    EstadoTrabalho::LinhaSelecionadaConfig = 0;
    auto janela = std::make_unique<TFPrincipal>(dialogos);
    janela->resize(1000, 700);
    janela->show();
    return janela;
}

// The documents folder the program writes to, emptied between tests.
inline void EsvaziarPasta(const QString &pasta)
{
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
}

// Long work runs on the window's worker: a test waits for its end (its results put in
// the window, its messages shown) before it looks. Bounded: a work that never ends fails
// the test instead of hanging it.
inline void AguardarTrabalho(TFPrincipal &janela, int limiteMs = 120000)
{
    if (!QTest::qWaitFor([&janela] { return !janela.trabalhando(); }, limiteMs))
        QFAIL("o trabalho da janela não terminou a tempo");
}
