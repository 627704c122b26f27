// A workbook's file, new or with sheets appended, byte for byte: the way the writer builds
// it (in memory or a sheet at a time) must never change what Excel and the other readers get. Each case holds the
// SHA-256 of the file the writer gave when checked against xlrd and LibreOffice.

#include "xls/escritor_xls.h"
#include "teste_escritor_apoio.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

using namespace xls;
using namespace teste_xls;

namespace {

using Pasta = std::vector<std::shared_ptr<FonteTabela>>;

Pasta umaFolha(const std::function<void(FonteTabela &)> &preencher)
{
    auto f = std::make_shared<FonteTabela>();
    preencher(*f);
    return {f};
}

} // namespace

Q_DECLARE_METATYPE(Pasta)

class TesteEscritorBytes : public QObject {
    Q_OBJECT

private slots:
    void pastaIgualByteAByte_data()
    {
        QTest::addColumn<Pasta>("pasta");
        QTest::addColumn<int>("novas"); // sheets of a new workbook; the rest are appended to it
        QTest::addColumn<QByteArray>("sha256");
        QTest::newRow("uma célula") << umaFolha([](FonteTabela &f) { f.definir(0, 0, "a"); }) << 1
                                    << QByteArray("f50b7bf8af548f6a66f03ddd5169cfc16f1922f35f81c932d630e2027db33df7");
        QTest::newRow("vazia") << umaFolha([](FonteTabela &f) { f.definir(3, 2, ""); }) << 1
                               << QByteArray("3f1e5b5184c892f86d6b421886998488cdd0595910a0b5e2f7290306d0da77fb");
        QTest::newRow("textos longos e fora do ASCII") << umaFolha([](FonteTabela &f) {
            f.definir(0, 0, repetir("x", kMaxCaracteresCelula));
            f.definir(0, 1, repetir("日", 9000));
            f.definir(1, 2, repetir("é", 20000));
            f.definir(2, 0, "€ 😀 Ação");
            for (int l = 3; l < 5000; ++l)
                f.definir(l, l % 7, QStringLiteral("valor %1%2").arg(l % 1300).arg(l % 2 ? " ü" : "").toStdString());
        }) << 1 << QByteArray("5a70c108d5596e582830d13865a79f9d0bb6fc5d2db3b46d5a90c31087222361");
        // Bytes that are not UTF-8 go as Qt decodes them, counted the same way.
        QTest::newRow("UTF-8 inválido") << umaFolha([](FonteTabela &f) {
            const std::string textos[] = {"a\xff\x62", "\xc3",        "\xed\xa0\x80",     "\xf4\x90\x80\x80",
                                          "\xc0\xaf",  "ok \xc3\xa9", "\xe6\x97\xa5\xff", "\xf0\x9f\x98"};
            for (int l = 0; l < 3; ++l)
                for (std::size_t c = 0; c < std::size(textos); ++c)
                    f.definir(l, int(c), textos[c]);
            f.definir(3, 0, std::string(30, '\xff')); // its width shows how it was counted
            f.definir(3, 1, "\xe6\x97" + std::string(20, '\xa5'));
        }) << 1 << QByteArray("ab473430db43b193bf7eb2c674e7d34f61fa3dc7ef9efbea73a5ea637509ee5f");
        // Megabytes of distinct texts: the shared strings go out a piece at a time.
        QTest::newRow("muitos textos distintos") << umaFolha([](FonteTabela &f) {
            for (int l = 0; l < 60000; ++l)
                for (int c = 0; c < 3; ++c)
                    f.definir(l, c, QStringLiteral("texto único %1 ç %2").arg(l).arg(c).toStdString());
        }) << 1 << QByteArray("24596fb2c3fa9b0303ab4da6851104c2d9656c72c5e0c9a8341784057f291335");
        Pasta varias;
        for (int k = 0; k < 7; ++k) {
            auto f = std::make_shared<FonteTabela>();
            for (int l = 0; l < 1000 * k; ++l)
                for (int c = 0; c < 4; ++c)
                    f->definir(l, c, QStringLiteral("p%1 l%2 c%3").arg(k).arg(l % 700).arg(c).toStdString());
            varias.push_back(f);
        }
        QTest::newRow("várias planilhas, uma vazia")
            << varias << 7 << QByteArray("95511d1c0f53d57842dee24ab1030859b4dbef1eb064aed817fa0c703b27a639");
        QTest::newRow("planilhas acrescentadas")
            << varias << 3 << QByteArray("e5fb62d520f8c76930e27b304b758d2f9092d3647788ce1bba805f6e46ffbed2");
        // The shared strings keep where each text was first seen: past 256 sheets, and with
        // sheets that only repeat texts of earlier ones (every third) or are empty.
        Pasta centenas;
        for (int k = 0; k < 300; ++k) {
            auto f = std::make_shared<FonteTabela>();
            for (int l = 0; l < (k % 50 == 49 ? 0 : 4); ++l)
                f->definir(l, k % 5,
                           k % 3 == 0 ? "comum " + std::to_string(l)
                                      : "planilha " + std::to_string(k) + " linha " + std::to_string(l));
            centenas.push_back(f);
        }
        QTest::newRow("trezentas planilhas")
            << centenas << 300 << QByteArray("cc06b0ef7ee69634694fb06b4a735743d9d5d5329ae5a91ffcabcf149faf3d49");
    }
    void pastaIgualByteAByte()
    {
        QFETCH(Pasta, pasta);
        QFETCH(int, novas);
        QFETCH(QByteArray, sha256);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("nova.xls"));
        std::vector<const FonteFolha *> folhas;
        for (const auto &f : pasta)
            folhas.push_back(f.get());
        gravarPastaNova(arquivo, {folhas.begin(), folhas.begin() + novas});
        if (novas < int(folhas.size()))
            acrescentarFolhas(arquivo, {folhas.begin() + novas, folhas.end()});
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex(), sha256);
    }
};

QTEST_MAIN(TesteEscritorBytes)
#include "teste_escritor_bytes.moc"
