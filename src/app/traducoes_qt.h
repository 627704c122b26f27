#pragma once
// Qt's own texts (the buttons of a question, file dialogs, context menus) in Portuguese,
// as the rest of the program speaks.

#include <QLocale>

class QCoreApplication;

// Installs Qt's Brazilian Portuguese translation and, for another Portuguese locale,
// that locale's own on top. False when no translation is installed on this machine.
bool InstalarTraducoesQt(QCoreApplication &aplicacao, const QLocale &local = QLocale::system());
