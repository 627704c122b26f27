// Workbooks this library writes come back, through the reader, with every text exactly as
// written: long texts split across records, every plane of Unicode, line breaks, the
// largest cell, appended sheets leaving the first one in place.

#include "xls/erro_xls.h"
#include "xls/escritor_xls.h"
#include "xls/leitor_xls.h"

#include <QTemporaryDir>
#include <QtTest>
#include <random>

using namespace xls;

namespace {

const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);

class Grade : public FonteFolha {
public:
    Grade(int linhas, int colunas) : linhas_(linhas), colunas_(colunas), textos_(std::size_t(linhas * colunas)) {}
    int linhas() const override { return linhas_; }
    int colunas() const override { return colunas_; }
    std::string_view textoUtf8(int l, int c) const override { return textos_[std::size_t(l * colunas_ + c)]; }
    void definir(int l, int c, const QString &t) { textos_[std::size_t(l * colunas_ + c)] = t.toStdString(); }
    QString texto(int l, int c) const { return QString::fromStdString(textos_[std::size_t(l * colunas_ + c)]); }

private:
    int linhas_, colunas_;
    std::vector<std::string> textos_;
};

// Texts of all kinds: 8-bit and 16-bit, long enough to cross record boundaries at any
// point, with repeats (shared strings) and empty cells.
Grade gradeVariada(unsigned semente)
{
    std::mt19937 aleatorio(semente);
    Grade g(300, 7);
    const QString pedacos[] = {QStringLiteral("abc"),  QStringLiteral("ção"),        QStringLiteral("Ωμέγα"),
                               QStringLiteral("日本"), QStringLiteral("\U0001F600"), QStringLiteral(" "),
                               QStringLiteral("\n"),   QStringLiteral("0123456789"), QStringLiteral("\"';,")};
    for (int l = 0; l < g.linhas(); ++l)
        for (int c = 0; c < g.colunas(); ++c) {
            const unsigned tipo = aleatorio() % 10;
            if (tipo == 0)
                continue; // empty
            QString t;
            const int n = tipo == 1 ? 2000 + int(aleatorio() % 3000) : 1 + int(aleatorio() % 12);
            for (int i = 0; i < n; ++i)
                t += pedacos[aleatorio() % std::size(pedacos)];
            if (tipo == 2)
                t = QStringLiteral("repetido");
            g.definir(l, c, t);
        }
    return g;
}

void conferir(const FolhaLida &f, const Grade &g)
{
    for (int l = 0; l < g.linhas(); ++l)
        for (int c = 0; c < g.colunas(); ++c) {
            const QString lido = l < f.linhas && c < f.colunas ? f.texto(l, c) : QString();
            if (lido != g.texto(l, c))
                QFAIL(qPrintable(QStringLiteral("L%1C%2: %3 caracteres lidos, %4 escritos")
                                     .arg(l + 1)
                                     .arg(c + 1)
                                     .arg(lido.size())
                                     .arg(g.texto(l, c).size())));
        }
}

} // namespace

class TesteLeitorEscritor : public QObject {
    Q_OBJECT

private slots:
    void idaEVolta_data()
    {
        QTest::addColumn<unsigned>("semente");
        for (unsigned s : {1u, 2u, 3u})
            QTest::addRow("semente %u", s) << s;
    }

    void idaEVolta()
    {
        QFETCH(unsigned, semente);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("volta.xls"));
        const Grade g = gradeVariada(semente);
        gravarPastaNova(arquivo, {&g});
        const FolhaLida f = lerPrimeiraFolha(arquivo, kPtBr);
        QCOMPARE(f.nome, QStringLiteral("Planilha1"));
        conferir(f, g);
    }

    // The longest text a cell holds, in 16-bit characters, and a sheet as tall as allowed.
    void limites()
    {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("limites.xls"));
        Grade g(kMaxLinhas, 2);
        g.definir(0, 0, QString(kMaxCaracteresCelula, QChar(0x00E9)));
        g.definir(kMaxLinhas - 1, 1, QStringLiteral("última"));
        gravarPastaNova(arquivo, {&g});
        const FolhaLida f = lerPrimeiraFolha(arquivo, kPtBr);
        QCOMPARE(f.linhas, kMaxLinhas);
        QCOMPARE(f.colunas, 2);
        QCOMPARE(f.texto(0, 0), g.texto(0, 0));
        QCOMPARE(f.texto(kMaxLinhas - 1, 1), QStringLiteral("última"));
    }

    // A sheet appended after the first leaves the first one as it was.
    void folhaAcrescentada()
    {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("acrescimo.xls"));
        const Grade primeira = gradeVariada(7);
        gravarPastaNova(arquivo, {&primeira});
        const Grade segunda = gradeVariada(8);
        acrescentarFolha(arquivo, segunda);
        const FolhaLida f = lerPrimeiraFolha(arquivo, kPtBr);
        QCOMPARE(f.nome, QStringLiteral("Planilha1"));
        conferir(f, primeira);
    }
};

QTEST_MAIN(TesteLeitorEscritor)
#include "teste_leitor_escritor.moc"
