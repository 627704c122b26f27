// Workbook streams built record by record, for what the fixtures cannot show on demand:
// texts split across CONTINUE records, formatted and phonetic shared strings, formula
// texts, embedded charts, sheets that are not worksheets, and counts a damaged file lies about.

#include "xls/erro_xls.h"
#include "xls/leitor_fluxo.h"

#include <QtTest>

using namespace xls;

namespace {

const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void u16(Bytes &b, unsigned v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void u32(Bytes &b, uint32_t v)
{
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}
void latin1(Bytes &b, const char *s)
{
    while (*s)
        b.push_back(uint8_t(*s++));
}
void utf16(Bytes &b, const QString &s)
{
    for (QChar c : s)
        u16(b, c.unicode());
}

Bytes registro(unsigned id, const Bytes &corpo)
{
    Bytes r;
    u16(r, id);
    u16(r, unsigned(corpo.size()));
    r.insert(r.end(), corpo.begin(), corpo.end());
    return r;
}

Bytes bof(unsigned tipo, unsigned versao = 0x0600)
{
    Bytes c;
    u16(c, versao);
    u16(c, tipo);
    u32(c, 0);
    u32(c, 0);
    return registro(0x0809, c);
}

Bytes celulaSst(unsigned linha, unsigned coluna, uint32_t indice)
{
    Bytes c;
    u16(c, linha);
    u16(c, coluna);
    u16(c, 0);
    u32(c, indice);
    return registro(0x00FD, c);
}

// A workbook: globals (one XF, the given extra records, one worksheet named "F" or the
// given sheets), then the sheet's records between BOF and EOF.
struct Pasta {
    Bytes globaisExtras;
    Bytes folha;
    std::vector<std::pair<uint8_t, Bytes>> outrasAntes; // sheets of other types before it

    Bytes montar() const
    {
        auto globais = [&](const std::vector<uint32_t> &posicoes) {
            Bytes g = bof(0x0005);
            Bytes xf(20, 0);
            g = g + registro(0x00E0, xf);
            g.insert(g.end(), globaisExtras.begin(), globaisExtras.end());
            for (std::size_t i = 0; i <= outrasAntes.size(); ++i) {
                Bytes c;
                u32(c, posicoes[i]);
                c.push_back(0);
                c.push_back(i < outrasAntes.size() ? outrasAntes[i].first : 0);
                c.push_back(1);
                c.push_back(0);
                c.push_back(uint8_t(i < outrasAntes.size() ? 'A' + i : 'F'));
                const Bytes r = registro(0x0085, c);
                g.insert(g.end(), r.begin(), r.end());
            }
            const Bytes eof = registro(0x000A, {});
            g.insert(g.end(), eof.begin(), eof.end());
            return g;
        };
        std::vector<Bytes> subfluxos;
        for (const auto &[tipo, corpo] : outrasAntes)
            subfluxos.push_back(bof(tipo == 2 ? 0x0020 : 0x0010) + corpo + registro(0x000A, {}));
        subfluxos.push_back(bof(0x0010) + folha + registro(0x000A, {}));
        std::vector<uint32_t> posicoes(subfluxos.size(), 0);
        Bytes g = globais(posicoes);
        uint32_t p = uint32_t(g.size());
        for (std::size_t i = 0; i < subfluxos.size(); ++i) {
            posicoes[i] = p;
            p += uint32_t(subfluxos[i].size());
        }
        Bytes tudo = globais(posicoes);
        for (const Bytes &s : subfluxos)
            tudo = tudo + s;
        return tudo;
    }
};

FolhaLida ler(const Bytes &b) { return lerPrimeiraFolhaDoFluxo(std::span<const uint8_t>(b), kPtBr); }

} // namespace

class TesteLeitorRegistros : public QObject {
    Q_OBJECT

private slots:
    // A shared string table whose strings are split across CONTINUE records: the second
    // half of a split text starts with its own option byte, which may switch between
    // 8-bit and 16-bit characters; formatting runs and phonetic data are skipped, even
    // when they are themselves split.
    void textosPartidosEntreRegistros()
    {
        Bytes sst;
        u32(sst, 4);
        u32(sst, 4);
        // 1: "abcdef" in 8 bits, split after "abc"; continues in 16 bits with "déf".
        u16(sst, 6);
        sst.push_back(0x00);
        latin1(sst, "abc");
        Bytes c1{0x01};
        utf16(c1, QStringLiteral("déf"));
        // 2: rich text (2 runs) and phonetic data (5 bytes), 16 bits, split in the runs.
        u16(c1, 2);
        c1.push_back(0x0D);
        u16(c1, 2);
        u32(c1, 5);
        utf16(c1, QStringLiteral("Ωx"));
        c1.insert(c1.end(), {1, 0, 1, 0, 2}); // half of the runs
        Bytes c2{0, 1, 0, /* runs end */ 9, 9, 9, 9, 9 /* phonetic */};
        // 3: a 16-bit text whose continuation is 8-bit.
        u16(c2, 4);
        c2.push_back(0x01);
        utf16(c2, QStringLiteral("ü"));
        Bytes c3{0x00};
        latin1(c3, "ber");
        // 4: a text whose header ends a record: its characters start the next one, option byte first.
        u16(c3, 2);
        c3.push_back(0x00);
        Bytes c4{0x01};
        utf16(c4, QStringLiteral("çã"));

        Pasta p;
        p.globaisExtras = registro(0x00FC, sst) + registro(0x003C, c1) + registro(0x003C, c2) + registro(0x003C, c3)
                          + registro(0x003C, c4);
        p.folha = celulaSst(0, 0, 0) + celulaSst(0, 1, 1) + celulaSst(1, 0, 2) + celulaSst(1, 1, 3);
        const FolhaLida f = ler(p.montar());
        QCOMPARE(f.texto(0, 0), QStringLiteral("abcdéf"));
        QCOMPARE(f.texto(0, 1), QStringLiteral("Ωx"));
        QCOMPARE(f.texto(1, 0), QStringLiteral("über"));
        QCOMPARE(f.texto(1, 1), QStringLiteral("çã"));
    }

    // A formula's text result in the STRING record after it (past a shared-formula
    // record), continued in a CONTINUE; a chart embedded in the sheet is skipped.
    void textoDeFormulaEGraficoEmbutido()
    {
        Bytes formula;
        u16(formula, 0);
        u16(formula, 0);
        u16(formula, 0);
        formula.insert(formula.end(), {0, 0, 0, 0, 0, 0, 0xFF, 0xFF});
        u16(formula, 0);
        u32(formula, 0);
        u16(formula, 0);
        Bytes string;
        u16(string, 5);
        string.push_back(0);
        latin1(string, "ol");
        Bytes cont{0x01};
        utf16(cont, QStringLiteral("á!!"));
        Bytes grafico = bof(0x0020) + celulaSst(5, 5, 0) + registro(0x000A, {});

        Pasta p;
        Bytes sst;
        u32(sst, 1);
        u32(sst, 1);
        u16(sst, 1);
        sst.push_back(0);
        latin1(sst, "x");
        p.globaisExtras = registro(0x00FC, sst);
        p.folha = registro(0x0006, formula) + registro(0x04BC, Bytes(10, 0)) + registro(0x0207, string)
                  + registro(0x003C, cont) + grafico + celulaSst(0, 1, 0);
        const FolhaLida f = ler(p.montar());
        QCOMPARE(f.linhas, 1);
        QCOMPARE(f.colunas, 2);
        QCOMPARE(f.texto(0, 0), QStringLiteral("olá!!"));
        QCOMPARE(f.texto(0, 1), QStringLiteral("x"));
    }

    // The first worksheet is read even when a chart sheet comes before it.
    void folhaDeGraficoAntes()
    {
        Pasta p;
        Bytes sst;
        u32(sst, 1);
        u32(sst, 1);
        u16(sst, 2);
        sst.push_back(0);
        latin1(sst, "ok");
        p.globaisExtras = registro(0x00FC, sst);
        p.outrasAntes.push_back({2, Bytes{}});
        p.folha = celulaSst(2, 1, 0);
        const FolhaLida f = ler(p.montar());
        QCOMPARE(f.nome, QStringLiteral("F"));
        QCOMPARE(f.linhas, 3);
        QCOMPARE(f.colunas, 2);
        QCOMPARE(f.texto(2, 1), QStringLiteral("ok"));
        QCOMPARE(f.texto(0, 0), QString());
    }

    // Formatted empty cells (BLANK, MULBLANK) do not widen the used range; merges do.
    void celulasVaziasEMesclagens()
    {
        Bytes blank;
        u16(blank, 40);
        u16(blank, 9);
        u16(blank, 0);
        Bytes mulblank;
        u16(mulblank, 30);
        u16(mulblank, 0);
        for (int i = 0; i < 20; ++i)
            u16(mulblank, 0);
        u16(mulblank, 19);
        Pasta vazia;
        vazia.folha = registro(0x0201, blank) + registro(0x00BE, mulblank);
        const FolhaLida f = ler(vazia.montar());
        QCOMPARE(f.linhas, 0);
        QCOMPARE(f.colunas, 0);
        QVERIFY(f.textos.empty());

        Bytes numero;
        u16(numero, 1);
        u16(numero, 1);
        u16(numero, 0);
        u32(numero, (7u << 2) | 2); // RK integer 7
        Bytes mescla;
        u16(mescla, 1);
        for (unsigned v : {1u, 3u, 1u, 4u})
            u16(mescla, v);
        Pasta p;
        p.folha = registro(0x027E, numero) + registro(0x0201, blank) + registro(0x00E5, mescla);
        const FolhaLida g = ler(p.montar());
        QCOMPARE(g.linhas, 4);
        QCOMPARE(g.colunas, 5);
        QCOMPARE(g.texto(1, 1), QStringLiteral("7"));
    }

    // Counts and positions taken from the file are not trusted: each case ends in
    // ErroXls or in a small result, with no huge allocation.
    void contagensMentirosas_data()
    {
        QTest::addColumn<QByteArray>("fluxo");
        QTest::addColumn<bool>("recusado");
        auto qb = [](const Bytes &b) {
            return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
        };
        {
            Pasta p;
            Bytes sst;
            u32(sst, 0xFFFFFFFF);
            u32(sst, 0xFFFFFFFF);
            p.globaisExtras = registro(0x00FC, sst);
            p.folha = celulaSst(0, 0, 7);
            QTest::newRow("SST de 4 bilhões de textos, vazia") << qb(p.montar()) << false;
        }
        {
            Pasta p;
            p.folha = celulaSst(65535, 255, 0);
            QTest::newRow("uma célula no canto extremo") << qb(p.montar()) << true;
        }
        {
            Pasta p;
            Bytes mulrk;
            u16(mulrk, 0);
            u16(mulrk, 250);
            for (int i = 0; i < 20; ++i) {
                u16(mulrk, 0);
                u32(mulrk, 0x3FF00000);
            }
            u16(mulrk, 269);
            p.folha = registro(0x00BD, mulrk);
            QTest::newRow("números além da coluna 256") << qb(p.montar()) << false;
        }
        {
            Pasta p;
            Bytes mesclas;
            u16(mesclas, 60000);
            u16(mesclas, 0);
            u16(mesclas, 3);
            u16(mesclas, 0);
            u16(mesclas, 1);
            p.folha = registro(0x00E5, mesclas);
            QTest::newRow("mesclagens contadas a mais") << qb(p.montar()) << false;
        }
        {
            Bytes r = Pasta{}.montar();
            const std::size_t posicaoDaFolha = 16 + 24 + 4; // in the BOUNDSHEET after BOF and XF
            r[posicaoDaFolha + 3] = 0x7F;
            QTest::newRow("planilha fora do fluxo") << qb(r) << true;
        }
        {
            Pasta p;
            Bytes label;
            u16(label, 0);
            u16(label, 0);
            u16(label, 0);
            u16(label, 40000);
            label.push_back(1);
            latin1(label, "ab");
            p.folha = registro(0x0204, label);
            QTest::newRow("texto mais longo que o registro") << qb(p.montar()) << true;
        }
        {
            // 3000 cells showing one 8000-character text through the format "@@@@": over
            // 90 million characters from a 60 KB stream.
            Pasta p;
            Bytes formato;
            u16(formato, 164);
            u16(formato, 4);
            formato.push_back(0);
            latin1(formato, "@@@@");
            Bytes sst;
            u32(sst, 1);
            u32(sst, 1);
            u16(sst, 8000);
            sst.push_back(0);
            sst.insert(sst.end(), 8000, uint8_t('x'));
            Bytes xf(20, 0);
            xf[2] = 164;
            p.globaisExtras = registro(0x041E, formato) + registro(0x00E0, xf) + registro(0x00FC, sst);
            for (unsigned i = 0; i < 3000; ++i) {
                Bytes c;
                u16(c, i / 10);
                u16(c, i % 10);
                u16(c, 1); // the second XF
                u32(c, 0);
                p.folha = p.folha + registro(0x00FD, c);
            }
            QTest::newRow("formato que multiplica um texto longo") << qb(p.montar()) << true;
        }
        {
            Bytes b = bof(0x0005, 0x0500) + registro(0x000A, {});
            QTest::newRow("versão 5") << qb(b) << true;
        }
        {
            Bytes b = bof(0x0010) + registro(0x000A, {});
            QTest::newRow("começa por uma planilha") << qb(b) << true;
        }
    }

    void contagensMentirosas()
    {
        QFETCH(QByteArray, fluxo);
        QFETCH(bool, recusado);
        const std::span<const uint8_t> s(reinterpret_cast<const uint8_t *>(fluxo.constData()),
                                         std::size_t(fluxo.size()));
        try {
            const FolhaLida f = lerPrimeiraFolhaDoFluxo(s, kPtBr);
            QVERIFY2(!recusado, "a pasta foi lida");
            QVERIFY(f.textos.size() <= 256);
        } catch (const ErroXls &e) {
            QVERIFY2(recusado, qPrintable(e.mensagem()));
        }
    }
};

QTEST_MAIN(TesteLeitorRegistros)
#include "teste_leitor_registros.moc"
