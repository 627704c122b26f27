// Damaged workbooks: truncated and bit-flipped copies of the fixtures (deterministic
// seeds), empty and foreign files. Each must either load or fail with ErroXls; a crash,
// a hang or another exception fails the test.

#include "xls/conteiner_ole.h"
#include "xls/erro_xls.h"
#include "xls/leitor_fluxo.h"
#include "xls/leitor_xls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

using namespace xls;

namespace {

// Feeds damaged copies of the fixtures to the reader at two levels: the raw Workbook stream
// through lerPrimeiraFolhaDoFluxo, and the whole file through lerPrimeiraFolha after writing it to
// a temporary path. tentar and tentarArquivo sum each outcome into a Resultado shared across a
// loop and turn any other std::exception into a failure text. The stream tests walk records by
// their 4-byte header: a little-endian 16-bit id, then a 16-bit body length. Every random change
// comes from std::mt19937 with a fixed seed, so a failure named by its seed number can be
// replayed.
const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);
const char *const kFixtures[] = {"xlwt_tipos.xls", "xlwt_sst_longa.xls", "xlwt_1904.xls", "libreoffice_calc.xls",
                                 "gnumeric_calc.xls"};

QString fixture(const char *nome) { return QStringLiteral(XLS_FIXTURES "/") + QString::fromUtf8(nome); }

// Returns the data of the fixture's stream named exactly "Workbook", or an empty array if no
// stream has that name; an empty result fails fluxoTruncado's size check.
QByteArray fluxoWorkbook(const char *nome)
{
    for (const FluxoOle &f : lerFluxosOle(fixture(nome)))
        if (f.caminho == QLatin1String("Workbook"))
            return f.dados;
    return {};
}

// lidas and recusadas accumulate over many calls; ultima keeps the last sheet that loaded, which
// fluxoTruncado uses as the reference read of the whole stream.
struct Resultado {
    int lidas = 0, recusadas = 0;
    FolhaLida ultima;
};

// Reads a stream; false (with the reason in falha) on anything but success or ErroXls.
bool tentar(const QByteArray &dados, Resultado &r, QString &falha)
{
    try {
        const auto *p = reinterpret_cast<const uint8_t *>(dados.constData());
        const FolhaLida f = lerPrimeiraFolhaDoFluxo(std::span<const uint8_t>(p, std::size_t(dados.size())), kPtBr);
        // A sheet that loaded must still be a dense grid. For example, 66 rows by 10 columns need
        // exactly 660 texts; any other count is a failure even though nothing was thrown.
        if (f.textos.size() != std::size_t(f.linhas) * std::size_t(f.colunas)) {
            falha = QStringLiteral("a grade não tem linhas x colunas textos");
            return false;
        }
        ++r.lidas;
        r.ultima = f;
    } catch (const ErroXls &e) {
        // A refusal with an empty message is counted as a failure, not as a refusal.
        if (e.mensagem().isEmpty()) {
            falha = QStringLiteral("erro sem mensagem");
            return false;
        }
        ++r.recusadas;
    } catch (const std::exception &e) {
        falha = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// One row per fixture, its name in the column "arquivo".
void linhasPorFixture()
{
    QTest::addColumn<QString>("arquivo");
    for (const char *f : kFixtures)
        QTest::newRow(f) << QString::fromUtf8(f);
}

// Truncates the file first, so each call reads only its own bytes and the OLE container code is
// exercised too. Unlike tentar, it neither checks the grid nor keeps the sheet.
bool tentarArquivo(const QString &caminho, const QByteArray &dados, Resultado &r, QString &falha)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size()) {
        falha = QStringLiteral("não foi possível gravar ") + caminho;
        return false;
    }
    f.close();
    try {
        lerPrimeiraFolha(caminho, kPtBr);
        ++r.lidas;
    } catch (const ErroXls &) {
        ++r.recusadas;
    } catch (const std::exception &e) {
        falha = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace

class TesteLeitorRobustez : public QObject {
    Q_OBJECT

private slots:
    void fluxoTruncado_data() { linhasPorFixture(); }

    // Every length up to 600 bytes (the globals), then 400 lengths spread over the rest. A
    // cut stream that still loads (the cut falls after the first sheet) loses nothing.
    void fluxoTruncado()
    {
        QFETCH(QString, arquivo);
        const QByteArray inteiro = fluxoWorkbook(qPrintable(arquivo));
        QVERIFY(inteiro.size() > 600);
        Resultado completo;
        QString falha;
        // The whole stream must load, since completo.ultima is the reference every shorter read is
        // compared with.
        QVERIFY(tentar(inteiro, completo, falha));
        std::vector<qsizetype> tamanhos;
        for (qsizetype n = 0; n < 600; ++n)
            tamanhos.push_back(n);
        for (int i = 0; i < 400; ++i)
            tamanhos.push_back(600 + (inteiro.size() - 600) * i / 400);
        int recusados = 0;
        for (qsizetype n : tamanhos) {
            Resultado r;
            QVERIFY2(tentar(inteiro.left(n), r, falha), qPrintable(QStringLiteral("%1 bytes: %2").arg(n).arg(falha)));
            recusados += r.recusadas;
            if (r.lidas) {
                QCOMPARE(r.ultima.linhas, completo.ultima.linhas);
                QCOMPARE(r.ultima.colunas, completo.ultima.colunas);
                QVERIFY2(r.ultima.textos == completo.ultima.textos, qPrintable(QStringLiteral("%1 bytes").arg(n)));
            }
        }
        // The 600 cuts below 600 bytes are expected to fall inside the globals, so together they
        // must yield at least 600 refusals.
        QVERIFY(recusados >= 600);
    }

    void fluxoComBitsTrocados_data() { linhasPorFixture(); }

    // 600 copies per fixture, each with 1 to 8 bits flipped; half of them aim at the
    // record headers (ids and lengths), where a flip changes the most. Then 300 copies
    // where records take the id of another kind, so each parser meets foreign data.
    void fluxoComBitsTrocados()
    {
        QFETCH(QString, arquivo);
        const QByteArray inteiro = fluxoWorkbook(qPrintable(arquivo));
        std::vector<qsizetype> cabecalhos;
        // Collects the offset of every record header by following lengths in the intact stream.
        // The walk stops when fewer than 4 bytes remain, so every stored offset has all 4 header
        // bytes in bounds.
        for (qsizetype p = 0; p + 4 <= inteiro.size();) {
            cabecalhos.push_back(p);
            p += 4 + (uint8_t(inteiro[p + 2]) | (uint8_t(inteiro[p + 3]) << 8));
        }
        Resultado r;
        QString falha;
        for (unsigned semente = 1; semente <= 600; ++semente) {
            std::mt19937 aleatorio(semente);
            QByteArray copia = inteiro;
            const int bits = 1 + int(aleatorio() % 8);
            for (int b = 0; b < bits; ++b) {
                qsizetype pos = qsizetype(aleatorio() % uint32_t(copia.size()));
                // Odd seeds keep the byte drawn anywhere in the stream. Even seeds replace it with
                // one of the 4 header bytes of a random record.
                if (semente % 2 == 0)
                    pos = cabecalhos[aleatorio() % cabecalhos.size()] + qsizetype(aleatorio() % 4);
                // XOR flips one bit. The same bit can be drawn twice, which undoes the flip.
                copia[pos] = char(uint8_t(copia[pos]) ^ (1u << (aleatorio() % 8)));
            }
            QVERIFY2(tentar(copia, r, falha), qPrintable(QStringLiteral("semente %1: %2").arg(semente).arg(falha)));
        }
        const uint16_t ids[] = {0x0809, 0x000A, 0x00FC, 0x003C, 0x041E, 0x00E0, 0x0085, 0x00FD, 0x0204,
                                0x00D6, 0x0203, 0x027E, 0x00BD, 0x00BE, 0x0006, 0x0207, 0x0205, 0x00E5,
                                0x0208, 0x007D, 0x0055, 0x0099, 0x023E, 0x00A0, 0x04BC, 0x002F, 0x0022};
        for (unsigned semente = 1; semente <= 300; ++semente) {
            std::mt19937 aleatorio(semente);
            QByteArray copia = inteiro;
            // The loop bound is evaluated before each pass and draws a new number every time, so
            // there are at most 3 passes.
            for (int k = 0; k < 1 + int(aleatorio() % 3); ++k) {
                // Only the id is overwritten and the length stays, so the record chain keeps its
                // step and the parser for the new id receives another kind's body.
                const qsizetype pos = cabecalhos[aleatorio() % cabecalhos.size()];
                const uint16_t id = ids[aleatorio() % std::size(ids)];
                copia[pos] = char(id & 0xFF);
                copia[pos + 1] = char(id >> 8);
            }
            QVERIFY2(tentar(copia, r, falha), qPrintable(QStringLiteral("troca %1: %2").arg(semente).arg(falha)));
        }
        qInfo("%s: %d lidas, %d recusadas", qPrintable(arquivo), r.lidas, r.recusadas);
    }

    void registrosDanificados_data() { linhasPorFixture(); }

    // Damage that once read as an empty sheet: the first sheet's position set to 0 (the
    // globals), and a column-information record whose length lost or gained bytes, which
    // puts every later record out of step.
    void registrosDanificados()
    {
        QFETCH(QString, arquivo);
        const QByteArray inteiro = fluxoWorkbook(qPrintable(arquivo));
        std::vector<QByteArray> copias;
        bool posicaoZerada = false;
        for (qsizetype p = 0; p + 4 <= inteiro.size();) {
            const uint16_t id = uint8_t(inteiro[p]) | (uint8_t(inteiro[p + 1]) << 8);
            const int tamanho = uint8_t(inteiro[p + 2]) | (uint8_t(inteiro[p + 3]) << 8);
            // A BOUNDSHEET body is a 4-byte stream position, a visibility byte, then the type byte
            // at p + 9, where 0 marks a worksheet. Only the first such record is changed.
            if (id == 0x0085 && !posicaoZerada && inteiro[p + 9] == 0) { // the first worksheet
                copias.push_back(inteiro);
                // A zeroed position points the sheet at offset 0, the globals' own BOF.
                copias.back().replace(p + 4, 4, QByteArray(4, '\0'));
                posicaoZerada = true;
            } else if (id == 0x007D && copias.size() < 3) {
                for (const int errado : {tamanho - 2, tamanho + 2}) {
                    copias.push_back(inteiro);
                    // Only the low byte of the length is written. The record's end moves two bytes
                    // either way, and every later header is read from the wrong offset.
                    copias.back()[p + 2] = char(errado);
                }
            }
            // Steps by the true length, because inteiro itself is never changed.
            p += 4 + tamanho;
        }
        QVERIFY(posicaoZerada);
        for (const QByteArray &copia : copias) {
            const auto *p = reinterpret_cast<const uint8_t *>(copia.constData());
            try {
                lerPrimeiraFolhaDoFluxo(std::span<const uint8_t>(p, std::size_t(copia.size())), kPtBr);
                // Subtracting the vector's start from the element's address gives the copy's
                // index, since the loop binds references into copias.
                QFAIL(qPrintable(QStringLiteral("cópia %1 lida sem erro").arg(&copia - copias.data())));
            } catch (const ErroXls &e) {
                // Refusing is not enough: the message must carry the corruption prefix rather than
                // some other refusal.
                QVERIFY2(e.mensagem().startsWith("O arquivo está truncado ou corrompido: "), qPrintable(e.mensagem()));
            }
        }
        qInfo("%s: %zu cópias", qPrintable(arquivo), copias.size());
    }

    // The whole file through the container: truncated and flipped copies.
    void arquivoDanificado()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Resultado r;
        QString falha;
        for (const char *nome : kFixtures) {
            QFile f(fixture(nome));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray inteiro = f.readAll();
            for (int i = 0; i < 40; ++i) {
                // Cuts at 0, 1/40, up to 39/40 of the file; n = 0 writes an empty file.
                const qsizetype n = inteiro.size() * i / 40;
                // The same path is reused on every pass, which works because tentarArquivo
                // truncates it before writing.
                QVERIFY2(tentarArquivo(dir.filePath(QStringLiteral("t.xls")), inteiro.left(n), r, falha),
                         qPrintable(QStringLiteral("%1 cortado em %2: %3").arg(nome).arg(n).arg(falha)));
            }
            for (unsigned semente = 1; semente <= 40; ++semente) {
                std::mt19937 aleatorio(semente);
                QByteArray copia = inteiro;
                for (int b = 0; b < 4; ++b) {
                    const qsizetype pos = qsizetype(aleatorio() % uint32_t(copia.size()));
                    copia[pos] = char(uint8_t(copia[pos]) ^ (1u << (aleatorio() % 8)));
                }
                QVERIFY2(tentarArquivo(dir.filePath(QStringLiteral("b.xls")), copia, r, falha),
                         qPrintable(QStringLiteral("%1 semente %2: %3").arg(nome).arg(semente).arg(falha)));
            }
        }
    }

    void arquivosQueNaoSaoPastas_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto") << QByteArray("nome,idade\nAna,30\n");
        QTest::newRow("assinatura OLE e nada mais") << QByteArray::fromHex("d0cf11e0a1b11ae1");
        QTest::newRow("zip (xlsx)") << QByteArray::fromHex("504b030414000600080000002100");
        // Seed 7 makes the 4096 random bytes the same on every run.
        std::mt19937 aleatorio(7);
        QByteArray lixo(4096, '\0');
        for (char &c : lixo)
            c = char(aleatorio());
        QTest::newRow("bytes ao acaso") << lixo;
    }

    void arquivosQueNaoSaoPastas()
    {
        QFETCH(QByteArray, conteudo);
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("x.xls"));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        // Unlike the damaged copies, which may load, each of these must be refused with ErroXls.
        QVERIFY_THROWS_EXCEPTION(ErroXls, lerPrimeiraFolha(caminho, kPtBr));
    }
};

QTEST_MAIN(TesteLeitorRobustez)
#include "teste_leitor_robustez.moc"
