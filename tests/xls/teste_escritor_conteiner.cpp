// The OLE2 container layer: every stream back as written, safe replacement of the file.

#include "xls/conteiner_ole.h"
#include "xls/erro_xls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace xls;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same here.
QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keys the streams by path, so the comparison ignores the order in which lerFluxosOle returns
// them; a repeated path would keep only its last data.
std::map<QString, QByteArray> fluxosPorNome(const QString &arquivo)
{
    std::map<QString, QByteArray> r;
    for (FluxoOle &f : lerFluxosOle(arquivo))
        r[f.caminho] = f.dados;
    return r;
}

} // namespace

class TesteConteiner : public QObject {
    Q_OBJECT

private slots:
    void guardaTodosOsFluxos();
    void guardaPastasEClasses();
};

void TesteConteiner::guardaTodosOsFluxos()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("fluxos.ole"));
    // Fills the large stream with a pattern of period 251 (for example byte 300 is 2100 % 251 =
    // 92), so bytes read back out of place change the content.
    QByteArray grande(300000, '\0');
    for (qsizetype i = 0; i < grande.size(); ++i)
        grande[i] = char(i * 7 % 251);
    // Mixes a large stream, a name starting with a control character, nested paths under one
    // storage and an empty stream.
    const std::vector<FluxoOle> fluxos{
        {QStringLiteral("Workbook"), grande},
        {QStringLiteral("\x05SummaryInformation"), QByteArray(100, 'a')},
        {QStringLiteral("_VBA_PROJECT_CUR/VBA/dir"), QByteArray("compactado")},
        {QStringLiteral("_VBA_PROJECT_CUR/PROJECT"), QByteArray(5000, 'p')},
        {QStringLiteral("Vazio"), QByteArray()},
    };
    gravarFluxosOle(arquivo, fluxos);
    std::map<QString, QByteArray> esperado;
    for (const FluxoOle &f : fluxos)
        esperado[f.caminho] = f.dados;
    QVERIFY(fluxosPorNome(arquivo) == esperado);

    // Replacing keeps the file's permissions and no trace of the old content; a failure
    // leaves the file alone.
    const auto permissoes = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Sets known permissions first, so the check after the replacement can tell whether they were
    // kept.
    QVERIFY(QFile::setPermissions(arquivo, permissoes));
    gravarFluxosOle(arquivo, {fluxos[1]});
    QCOMPARE(lerFluxosOle(arquivo).size(), std::size_t(1));
    // The mask 0x7077 keeps the owner, group and other bits of Qt's permission flags and drops the
    // separate user bits.
    QCOMPARE(QFile::permissions(arquivo) & 0x7077, permissoes); // owner, group, others
    const QString atalho = dir.filePath(QStringLiteral("atalho.xls"));
    // Writing through a symbolic link must replace what it points to and leave the link itself in
    // place.
    QVERIFY(QFile::link(arquivo, atalho));
    gravarFluxosOle(atalho, {fluxos[1]});
    QVERIFY(QFileInfo(atalho).isSymLink());
    QFile::remove(atalho);
    const QByteArray antes = conteudo(arquivo);
    // A path with an empty component between the slashes must be refused.
    QVERIFY_THROWS_EXCEPTION(ErroXls, gravarFluxosOle(arquivo, {FluxoOle{QStringLiteral("a//b"), QByteArray("x")}}));
    QVERIFY_THROWS_EXCEPTION(ErroXls, gravarFluxosOle(dir.filePath(QStringLiteral("não/existe.xls")), fluxos));
    QVERIFY_THROWS_EXCEPTION(ErroXls, lerFluxosOle(dir.filePath(QStringLiteral("ausente.xls"))));
    QCOMPARE(conteudo(arquivo), antes);
    // The link was removed, so any second file here would be a temporary left behind by the failed
    // writes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TesteConteiner::guardaPastasEClasses()
{
    // An embedded object is a storage whose class id names its program; an empty
    // storage must survive too.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("pastas.xls"));
    const QByteArray classeRaiz = QByteArray::fromHex("2008020000000000c000000000000046");
    const QByteArray classeObjeto = QByteArray::fromHex("0609020000000000c000000000000046");
    ConteinerOle c;
    // The root storage is given by an empty path; the empty class on "Vazia" gives a storage with
    // no class id.
    c.pastas = {
        {QString(), classeRaiz}, {QStringLiteral("MBD0001"), classeObjeto}, {QStringLiteral("Vazia"), QByteArray()}};
    c.fluxos = {{QStringLiteral("Workbook"), QByteArray(5000, 'w')},
                {QStringLiteral("MBD0001/\x01Ole"), QByteArray(20, 'o')}};
    gravarConteinerOle(arquivo, c);

    const ConteinerOle lido = lerConteinerOle(arquivo);
    std::map<QString, QByteArray> pastas;
    for (const PastaOle &p : lido.pastas)
        pastas[p.caminho] = p.classe;
    QCOMPARE(pastas.size(), std::size_t(3));
    QCOMPARE(pastas[QString()], classeRaiz);
    QCOMPARE(pastas[QStringLiteral("MBD0001")], classeObjeto);
    QVERIFY(pastas.count(QStringLiteral("Vazia")));
    QCOMPARE(lido.fluxos.size(), std::size_t(2));
    // The reader lists the root storage before the others.
    QCOMPARE(lido.pastas.front().caminho, QString()); // the root first
}

QTEST_MAIN(TesteConteiner)
#include "teste_escritor_conteiner.moc"
