// Formatting masks on a million values per kind, through the compiled form, with the
// Portuguese (Brazil) settings: values per second for a date, a number, an edit mask and
// the upper-case mask (on text and on the grid's UTF-8 cells).
//   build/bench/bench_mascaras [quantidade]

#include "layout/mascara_formatacao.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every list comes from one generator with a fixed seed, so each run and each mask sees the same
// values. Reserving up front keeps the vector from reallocating while it is filled.
std::vector<QString> gerar(qsizetype quantidade, QString (*valor)(QRandomGenerator &))
{
    QRandomGenerator gerador(20240501);
    std::vector<QString> valores;
    valores.reserve(size_t(quantidade));
    for (qsizetype i = 0; i < quantidade; ++i)
        valores.push_back(valor(gerador));
    return valores;
}

// bounded's upper limit is exclusive: the day is 1–28, which every month has, the month 1–12, the
// year 1950–2049, and the time fields 0–23 and 0–59, all but the year padded to two digits, e.g.
// "07/03/1987 04:09:55".
QString dataHora(QRandomGenerator &g)
{
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(g.bounded(1, 29), 2, 10, QChar(u'0'))
        .arg(g.bounded(1, 13), 2, 10, QChar(u'0'))
        .arg(g.bounded(1950, 2050))
        .arg(g.bounded(24), 2, 10, QChar(u'0'))
        .arg(g.bounded(60), 2, 10, QChar(u'0'))
        .arg(g.bounded(60), 2, 10, QChar(u'0'));
}

// Cents from 0 to 99 999 999 are divided by 100 and written with pt_BR grouping, so 12345678 gives
// "R$ 123.456,78". The locale is built once, on the first call.
QString valorMonetario(QRandomGenerator &g)
{
    static const QLocale brasil(QStringLiteral("pt_BR"));
    return QStringLiteral("R$ ") + brasil.toString(double(g.bounded(100000000)) / 100, 'f', 2);
}

// Reducing modulo 10^11 and padding to 11 digits fills every digit slot of the edit mask, so 42
// gives "00000000042".
QString cpf(QRandomGenerator &g)
{
    return QStringLiteral("%1").arg(g.generate64() % 100000000000ULL, 11, 10, QChar(u'0'));
}

// Mixed case and accented letters, plus a number from 0 to 999 (e.g. "josé17"), give the
// upper-case mask non-ASCII text to convert.
QString nome(QRandomGenerator &g)
{
    static const char16_t *const nomes[] = {u"Lúcia Araújo", u"joão da conceição", u"Maria Silva", u"ANA PAULA",
                                            u"josé"};
    return QString::fromUtf16(nomes[g.bounded(5)]) + QString::number(g.bounded(1000));
}

// The values are converted to UTF-8 before the clock starts, so only aplicarUtf8 is timed. One
// output string is reused, and its sizes are summed so every result is used.
void medirUtf8(const char *nome, const QString &mascara, const std::vector<QString> &valores,
               const ConfiguracoesFormato &cfg)
{
    const MascaraCompilada compilada(mascara, cfg);
    std::vector<std::string> cells;
    for (const QString &v : valores)
        cells.push_back(v.toStdString());
    std::string saida;
    std::size_t bytes = 0;
    QElapsedTimer relogio;
    relogio.start();
    for (const std::string &v : cells) {
        compilada.aplicarUtf8(v, saida);
        bytes += saida.size();
    }
    const double segundos = double(relogio.nsecsElapsed()) / 1e9;
    std::printf("%-7s %-22s %9zu valores  %.3f s  %12.0f valores/s  (UTF-8; %zu bytes)\n", nome, qPrintable(mascara),
                cells.size(), segundos, double(cells.size()) / segundos, bytes);
}

// The mask is compiled once, outside the timing. The example in the printout reads the first
// value, so the list must not be empty.
void medir(const char *nome, const QString &mascara, const std::vector<QString> &valores,
           const ConfiguracoesFormato &cfg)
{
    const MascaraCompilada compilada(mascara, cfg);
    qsizetype caracteres = 0;
    QElapsedTimer relogio;
    relogio.start();
    for (const QString &v : valores)
        caracteres += compilada.aplicar(v).size();
    const double segundos = double(relogio.nsecsElapsed()) / 1e9;
    std::printf("%-7s %-22s %9zu valores  %.3f s  %12.0f valores/s  (ex.: %s -> %s; %lld caracteres)\n", nome,
                qPrintable(mascara), valores.size(), segundos, double(valores.size()) / segundos,
                qPrintable(valores.front()), qPrintable(compilada.aplicar(valores.front())), (long long)caracteres);
}

} // namespace

int main(int argc, char **argv)
{
    const qsizetype quantidade = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const ConfiguracoesFormato cfg = ConfiguracoesDoLocale(QLocale(QStringLiteral("pt_BR")));
    medir("data", QStringLiteral("yyyy-mm-dd hh:nn:ss"), gerar(quantidade, dataHora), cfg);
    medir("numero", QStringLiteral("[#,##0.00]/100"), gerar(quantidade, valorMonetario), cfg);
    medir("edicao", QStringLiteral("000.000.000-00"), gerar(quantidade, cpf), cfg);
    // The names are made once and shared, so the text and UTF-8 upper-case runs work on identical
    // input.
    const std::vector<QString> nomes = gerar(quantidade, nome);
    medir("caixa", QStringLiteral(">"), nomes, cfg);
    medirUtf8("caixa", QStringLiteral(">"), nomes, cfg);
    return 0;
}
