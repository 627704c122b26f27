/*
 * Checks whether the store can be used and its schema is current, without creating or writing
 * anything, and gives one line of text with a pass flag. VerificarArmazem first asks
 * causaAntesDeAbrir for causes it can see before opening: a missing Qt SQL driver, or an unusable
 * SQLite folder or file. Only when that returns a null string does it open an Armazem in
 * Abertura::Verificar mode and compare versaoEsquema with Armazem::versaoAtual. Any std::exception
 * thrown while opening or reading becomes a failed result, and for PostgreSQL the text names the
 * host and port.
 */
#include "servidor/verificacao.h"

#include "servidor/armazem.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>
#include <unistd.h>

namespace {

// The causes a store cannot open for, named before opening it: the Qt SQL driver it needs,
// and for SQLite a data folder this user can use. Null when none is found.
QString causaAntesDeAbrir(const QString &pastaDados, const QString &banco)
{
    // An empty banco means SQLite files in pastaDados. Any other value is treated as a PostgreSQL
    // address, and for it only the driver is checked before opening.
    const bool sqlite = banco.isEmpty();
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return QStringLiteral("o driver %1 do Qt não está instalado (pacote %2); sem ele o armazém não abre.")
            .arg(driver, sqlite ? QStringLiteral("libqt6sql6-sqlite") : QStringLiteral("libqt6sql6-psql"));
    // PostgreSQL has no local folder to check, so the null QString returned here means no cause
    // was found.
    if (!sqlite)
        return {};
    const QFileInfo pasta(pastaDados);
    if (!pasta.exists())
        return QStringLiteral("a pasta de dados %1 não existe.").arg(pastaDados);
    if (!pasta.isDir())
        return QStringLiteral("%1 não é uma pasta.").arg(pastaDados);
    const QByteArray caminho = QFile::encodeName(pasta.absoluteFilePath());
    // access() checks with the process's real user ID. The message names USER, or the numeric uid
    // when USER is unset or empty. X_OK is needed on a folder to reach the files inside it.
    if (::access(caminho.constData(), R_OK | W_OK | X_OK) != 0)
        return QStringLiteral("a pasta de dados %1 não pode ser lida e escrita por este usuário (%2); rode como o "
                              "dono dela.")
            .arg(pastaDados, QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? QByteArray::number(getuid())
                                                                                 : qgetenv("USER")));
    const QString arquivo = QDir(pastaDados).filePath(QStringLiteral("plandora.sqlite"));
    // The database file is only checked when it already exists, so a missing file is not reported
    // as a cause here.
    if (QFileInfo::exists(arquivo) && ::access(QFile::encodeName(arquivo).constData(), R_OK | W_OK) != 0)
        return QStringLiteral("%1 não pode ser lido e escrito por este usuário.").arg(arquivo);
    return {};
}

} // namespace

Verificacao VerificarArmazem(const QString &pastaDados, const QString &banco)
{
    // The test is isNull, not isEmpty, because the helper signals "no cause" with a
    // default-constructed QString.
    if (const QString causa = causaAntesDeAbrir(pastaDados, banco); !causa.isNull())
        return {false, causa};
    try {
        Armazem armazem(pastaDados, banco, Abertura::Verificar);
        const int versao = armazem.versaoEsquema();
        const int atual = Armazem::versaoAtual();
        const QString onde = armazem.descricao();
        if (versao > atual)
            return {false, QStringLiteral("%1: esquema na versão %2, mais nova que a deste programa (%3);"
                                          " atualize o plandora-servidor.")
                               .arg(onde)
                               .arg(versao)
                               .arg(atual)};
        // Example: versao 3 and atual 5 give pendentes 2, so the text reads "2 migrações" and %5
        // becomes "s" in both words that take it. With 1 pending, %5 is an empty string.
        if (versao < atual) {
            const int pendentes = atual - versao;
            return {false, QStringLiteral("%1: esquema na versão %2 de %3; %4 pendente%5, aplicada%5 pelo"
                                          " servidor ao iniciar.")
                               .arg(onde)
                               .arg(versao)
                               .arg(atual)
                               .arg(pendentes == 1 ? QStringLiteral("1 migração")
                                                   : QStringLiteral("%1 migrações").arg(pendentes),
                                    pendentes == 1 ? QString() : QStringLiteral("s"))};
        }
        return {true,
                QStringLiteral("%1: responde; esquema na versão %2, nenhuma migração pendente.").arg(onde).arg(versao)};
    } catch (const std::exception &e) {
        // For SQLite the exception's text is returned as it is.
        if (banco.isEmpty())
            return {false, QString::fromUtf8(e.what())};
        // The address without its password.
        const QUrl url(banco);
        // port(5432) supplies PostgreSQL's default when the address names no port. Only the host
        // and port are put into the text.
        return {false, QStringLiteral("o banco PostgreSQL em %1:%2 não respondeu: %3")
                           .arg(url.host())
                           .arg(url.port(5432))
                           .arg(QString::fromUtf8(e.what()))};
    }
}
