#include "app/traducoes_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
bool instalar(QCoreApplication &aplicacao, const QLocale &local)
{
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *tradutor = new QTranslator(&aplicacao);
    // "qtbase" holds the widgets' texts; some locales only ship the older "qt" catalogue.
    for (const QString &catalogo : {QStringLiteral("qtbase"), QStringLiteral("qt")})
        if (tradutor->load(local, catalogo, QStringLiteral("_"), pasta)
            && QCoreApplication::installTranslator(tradutor))
            return true;
    delete tradutor;
    return false;
}
} // namespace

bool InstalarTraducoesQt(QCoreApplication &aplicacao, const QLocale &local)
{
    // Brazilian Portuguese is the most complete catalogue: it answers whatever the user's
    // own Portuguese one (installed after it, so asked first) leaves untranslated.
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    bool instalada = instalar(aplicacao, brasil);
    if (local.language() == QLocale::Portuguese && local.territory() != QLocale::Brazil)
        instalada = instalar(aplicacao, local) || instalada;
    return instalada;
}
