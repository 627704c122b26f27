/*
 * Implements Dialogos with Qt's standard message boxes and file dialogs, each parented to the
 * window given at construction and titled with the application's display name. Questions run
 * modally and call the continuation at once with the chosen button. The folder of the last file
 * chosen for opening is kept and offered first by the next open choice; the save choice neither
 * reads nor updates it.
 */
#include "app/dialogos_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

void DialogosQt::aviso(const QString &texto)
{
    QMessageBox::information(janela_, QApplication::applicationDisplayName(), texto);
}

void DialogosQt::erro(const QString &texto)
{
    // Messages built as prefix + CR CR + detail show as two paragraphs.
    QString exibido = texto;
    // CR LF is folded first, then any lone CR, so a CR LF pair becomes one line break, not two:
    // "a\r\n\r\nb" turns into "a\n\nb".
    exibido.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox::critical(janela_, QApplication::applicationDisplayName(), exibido);
}

void DialogosQt::perguntar(const QString &texto, const std::function<void(Resposta AResult)> &continuacao)
{
    // No is the default button, so pressing Enter without choosing answers No.
    const auto botao = QMessageBox::question(janela_, QApplication::applicationDisplayName(), texto,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // A null continuation lets a question be shown with no one waiting for the answer.
    if (continuacao)
        continuacao(botao == QMessageBox::Yes ? Resposta::Sim : Resposta::Nao);
}

QString DialogosQt::escolherArquivo(const QString &titulo, const QString &filtro)
{
    const QString escolhido = QFileDialog::getOpenFileName(janela_, titulo, ultimaPasta_, filtro);
    // A cancel (an empty text) keeps the remembered folder; a real choice makes its folder the
    // starting place of the next open choice.
    if (!escolhido.isEmpty())
        ultimaPasta_ = QFileInfo(escolhido).absolutePath();
    return escolhido;
}

QString DialogosQt::escolherArquivoParaSalvar(const QString &titulo, const QString &proposto)
{
    // The window asks before it replaces a file, in its own words.
    return QFileDialog::getSaveFileName(janela_, titulo, proposto, QString(), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}
