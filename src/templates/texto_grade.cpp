#include "templates/texto_grade.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kCR = QStringLiteral("\r");

// Counts no mapping table reaches (one row per input field at the most); a text asking
// for more is damaged or hostile, and would otherwise take all the memory there is.
constexpr int kMaximoColunas = 1000;
constexpr int kMaximoLinhas = 1'000'001;
const QString kCRLF = QStringLiteral("\r\n");

// A cell with a carriage return would end its line early: CR, LF and NUL become tab,
// backspace and 0x01; a cell without one goes as it is.
QString escapar(QString texto)
{
    if (!texto.contains(QLatin1Char('\r')))
        return texto;
    for (QChar &c : texto) {
        if (c == QLatin1Char('\r'))
            c = QLatin1Char('\t');
        else if (c == QLatin1Char('\n'))
            c = QChar(8);
        else if (c.unicode() == 0)
            c = QChar(1);
    }
    return texto;
}

QString desescapar(QString texto)
{
    if (!texto.contains(QChar(8)))
        return texto;
    for (QChar &c : texto) {
        if (c == QLatin1Char('\t'))
            c = QLatin1Char('\r');
        else if (c.unicode() == 8)
            c = QLatin1Char('\n');
        else if (c.unicode() == 1)
            c = QChar(0);
    }
    return texto;
}

// A whole number, as the stored form writes them; false for anything else.
bool lerInteiro(QStringView texto, int &valor)
{
    bool ok = false;
    valor = texto.trimmed().toInt(&ok);
    return ok;
}

// Whether a table of these counts is one the text can hold. Empty cells are not written,
// but a table of mostly empty rows is no mapping table: a few bytes claiming millions of
// cells would only take the memory.
bool cabeNoTexto(int colunas, int linhas, qsizetype tamanho)
{
    return qint64(std::max(0, colunas)) * std::max(0, linhas) <= 64 * (qint64(tamanho) + 4096);
}

} // namespace

QString EscreverTextoGrade(const TabelaMapeamento &tabela)
{
    QString texto;
    texto += QString::number(tabela.columnCount()) + QLatin1Char(',') + QString::number(tabela.rowCount()) + kCRLF;
    for (int c = 0; c < tabela.columnCount(); ++c)
        texto += QStringLiteral("cw %1,%2").arg(c).arg(std::nearbyint(tabela.largura(c)), 0, 'f', 0) + kCRLF;
    for (int r = 0; r < tabela.rowCount(); ++r)
        for (int c = 0; c < tabela.columnCount(); ++c) {
            const QString celula = tabela.celula(c, r);
            if (!celula.isEmpty())
                texto += QString::number(c) + QLatin1Char(',') + QString::number(r) + QLatin1Char(',') + escapar(celula)
                         + kCRLF;
        }
    return texto;
}

void LerTextoGrade(const QString &texto, TabelaMapeamento &tabela)
{
    tabela.limparCelulas();
    bool primeira = true;
    for (qsizetype inicio = 0; inicio < texto.size();) {
        qsizetype fim = texto.indexOf(kCR, inicio);
        if (fim < 0)
            fim = texto.size();
        const QStringView linha = QStringView(texto).mid(inicio, fim - inicio);
        inicio = fim + 2; // the line feed after the carriage return is skipped
        const qsizetype virgula1 = linha.indexOf(QLatin1Char(','));
        if (primeira) {
            primeira = false;
            int colunas = 0, linhas = 0;
            if (virgula1 < 0 || !lerInteiro(linha.left(virgula1), colunas)
                || !lerInteiro(linha.mid(virgula1 + 1), linhas) || colunas > kMaximoColunas || linhas > kMaximoLinhas
                || !cabeNoTexto(colunas, linhas, texto.size()))
                return;
            tabela.setColumnCount(colunas);
            tabela.setRowCount(linhas);
            continue;
        }
        if (linha.startsWith(QLatin1String("cw"))) {
            const QStringView resto = linha.mid(3);
            const qsizetype v = resto.indexOf(QLatin1Char(','));
            int coluna = 0, largura = 0;
            if (v < 0 || !lerInteiro(resto.left(v), coluna) || !lerInteiro(resto.mid(v + 1), largura))
                return;
            tabela.setLargura(coluna, largura);
            continue;
        }
        const qsizetype virgula2 = virgula1 < 0 ? -1 : linha.indexOf(QLatin1Char(','), virgula1 + 1);
        int coluna = 0, linhaGrade = 0;
        if (virgula2 < 0 || !lerInteiro(linha.left(virgula1), coluna)
            || !lerInteiro(linha.mid(virgula1 + 1, virgula2 - virgula1 - 1), linhaGrade))
            return;
        tabela.setCelula(coluna, linhaGrade, desescapar(linha.mid(virgula2 + 1).toString()));
    }
}
