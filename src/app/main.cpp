// plandora: the desktop program.

#include "dialogo_login.h"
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
    // Nothing of the main window can be used before the user signs in.
    if (!ExigirLogin(dialogos, janela.EmailLogin, &janela))
        return 0;
    janela.showMaximized();
    return QApplication::exec();
}
