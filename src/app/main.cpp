// plandora: the desktop program.

#include "dialogos_qt.h"
#include "estilo.h"
#include "janela_principal.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plandora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vexo Plandora"));
    AplicarEstilo(aplicacao);

    DialogosQt dialogos(nullptr);
    TFPrincipal janela(dialogos);
    janela.showMaximized();
    return QApplication::exec();
}
