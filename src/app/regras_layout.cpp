/*
 * Sizing rules for the main window and its tables. encaixarColunas fits the mapping table's header
 * to the viewport width by trying font scales 1.0, 0.9 and 0.8. At each scale it starts from
 * one-line caption widths and breaks the captions that gain most onto two lines until those floors
 * fit. It then spreads the spare room with repartir. If no scale fits, the columns shrink in
 * proportion at the smallest scale, and every section resize happens with the header's signals
 * blocked.
 */
#include "app/regras_layout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <numeric>

namespace RegrasLayout {

QSize tamanhoInicial(const QScreen *tela)
{
    const QSize desejado(1280, 800);
    // Without a screen the full desired size is returned.
    return tela ? desejado.boundedTo(tela->availableSize()) : desejado;
}

void ajustarColunasAoConteudo(QTableView *grade)
{
    QHeaderView *cabecalho = grade->horizontalHeader();
    // resizeColumnsToContents then measures only a sample of 50 rows rather than every row.
    cabecalho->setResizeContentsPrecision(50);
    grade->resizeColumnsToContents();
    for (int c = 0; c < cabecalho->count(); ++c)
        if (cabecalho->sectionSize(c) > kLarguraMaximaColuna)
            cabecalho->resizeSection(c, kLarguraMaximaColuna);
}

namespace {

// Width a header section needs to show texto whole (every line of it) in that font, as
// the style lays it out.
int larguraCabecalho(const QHeaderView *cabecalho, const QFont &fonte, const QString &texto)
{
    QStyleOptionHeader opcao;
    opcao.initFrom(cabecalho);
    opcao.fontMetrics = QFontMetrics(fonte);
    opcao.orientation = Qt::Horizontal;
    opcao.text = texto;
    return cabecalho->style()->sizeFromContents(QStyle::CT_HeaderSection, &opcao, QSize(), cabecalho).width();
}

QFont fonteEmEscala(QFont fonte, qreal escala)
{
    // A font sized in points scales in points; a font sized in pixels scales in pixels, never
    // below 6.
    if (fonte.pointSizeF() > 0)
        fonte.setPointSizeF(fonte.pointSizeF() * escala);
    else
        fonte.setPixelSize(std::max(6, int(fonte.pixelSize() * escala)));
    return fonte;
}

int soma(const QList<int> &valores) { return std::accumulate(valores.begin(), valores.end(), 0); }

// The widths from piso up towards alvo, as far as disponivel allows; the last column takes
// what is left.
QList<int> repartir(const QList<int> &piso, const QList<int> &alvo, int disponivel)
{
    const int n = int(piso.size());
    // extra is the room beyond the floors, or zero when the floors already exceed disponivel.
    // Example: piso {100,100,100}, alvo {200,150,100}, disponivel 375 gives extra 75 and faltam
    // 150.
    const long long extra = std::max(0, disponivel - soma(piso));
    long long faltam = 0;
    for (int c = 0; c < n; ++c)
        faltam += alvo[c] - piso[c];
    QList<int> larguras(n);
    int usado = 0;
    for (int c = 0; c < n - 1; ++c) {
        // Each column grows by its share of min(extra, faltam), so none passes its alvo. In the
        // example, column 0 gets 100 + 100·75/150 = 150 and column 1 gets 100 + 50·75/150 = 125.
        larguras[c] = piso[c] + (faltam > 0 ? int((alvo[c] - piso[c]) * std::min(extra, faltam) / faltam) : 0);
        usado += larguras[c];
    }
    // The last column takes every remaining pixel, rounding included, but never less than its
    // floor. In the example that is 375 − 275 = 100.
    larguras[n - 1] = std::max(piso[n - 1], disponivel - usado);
    return larguras;
}

} // namespace

QString tituloEmDuasLinhas(const QString &titulo, const QFontMetrics &metricas)
{
    QString melhor = titulo;
    int menor = metricas.horizontalAdvance(titulo);
    // Each space is a candidate break. A split is kept only when its wider half is strictly
    // narrower than the best so far, starting from the whole title, so a title without spaces
    // comes back unchanged.
    for (qsizetype i = titulo.indexOf(QLatin1Char(' ')); i > 0; i = titulo.indexOf(QLatin1Char(' '), i + 1)) {
        const QString primeira = titulo.left(i), segunda = titulo.mid(i + 1);
        const int largura = std::max(metricas.horizontalAdvance(primeira), metricas.horizontalAdvance(segunda));
        // Breaking at a trailing space would leave an empty second line, so that break is skipped.
        if (largura < menor && !segunda.isEmpty()) {
            menor = largura;
            melhor = primeira + QLatin1Char('\n') + segunda;
        }
    }
    return melhor;
}

EncaixeCabecalho encaixarColunas(QTableView *grade, const QList<int> &larguras, const QStringList &titulos)
{
    QHeaderView *cabecalho = grade->horizontalHeader();
    // Only as many columns as the header has sections are fitted; a missing title reads as empty
    // through value().
    const int n = std::min<int>(int(larguras.size()), cabecalho->count());
    EncaixeCabecalho encaixe;
    encaixe.duasLinhas = QList<bool>(n, false);
    if (n == 0)
        return encaixe;
    // Signals are blocked so the resizes below are not reported as user-set widths.
    const QSignalBlocker bloqueio(cabecalho);
    const int disponivel = grade->viewport()->width();
    const int minimo = cabecalho->minimumSectionSize();
    QList<int> finais;
    // Whole captions first; then the ones that gain most go on two lines, one by one; then
    // a smaller font.
    for (const qreal escala : {1.0, 0.9, 0.8}) {
        const QFont fonte = fonteEmEscala(grade->font(), escala);
        const QFontMetrics metricas(fonte);
        QList<int> umaLinha(n), duasLinhas(n), desejadas(n);
        for (int c = 0; c < n; ++c) {
            umaLinha[c] = std::max(minimo, larguraCabecalho(cabecalho, fonte, titulos.value(c)));
            duasLinhas[c] =
                std::max(minimo, larguraCabecalho(cabecalho, fonte, tituloEmDuasLinhas(titulos.value(c), metricas)));
            // A column's wanted width never goes below its caption on one line.
            desejadas[c] = std::max(larguras[c], umaLinha[c]);
        }
        QList<bool> quebrar(n, false);
        QList<int> piso = umaLinha;
        // Greedy: each round breaks the whole caption whose two-line form saves the most width. It
        // stops when the floors fit or when no caption gains anything.
        while (soma(piso) > disponivel) {
            int melhor = -1, ganho = 0;
            for (int c = 0; c < n; ++c)
                if (!quebrar[c] && umaLinha[c] - duasLinhas[c] > ganho)
                    melhor = c, ganho = umaLinha[c] - duasLinhas[c];
            if (melhor < 0)
                break;
            quebrar[melhor] = true;
            piso[melhor] = duasLinhas[melhor];
        }
        if (soma(piso) > disponivel)
            continue;
        QList<int> alvo = desejadas;
        // Broken captions keep their two-line width as their target, so except in the last column
        // the spare room goes to captions still on one line.
        for (int c = 0; c < n; ++c)
            if (quebrar[c])
                alvo[c] = piso[c];
        finais = repartir(piso, alvo, disponivel);
        encaixe.duasLinhas = quebrar;
        encaixe.escalaFonte = escala;
        break;
    }
    if (finais.isEmpty()) {
        // Too narrow even for that: the columns shrink in proportion and cut their captions.
        encaixe.duasLinhas = QList<bool>(n, true);
        encaixe.escalaFonte = 0.8;
        finais = QList<int>(n);
        // Each column gets minimo plus a share of the room beyond n·minimo, in proportion to its
        // own width. total is at least 1, so widths that are all zero do not divide by zero.
        // Example: disponivel 300, three columns, minimo 50 and widths {100,200,300} give 75, 100
        // and the remaining 125.
        const int resto = std::max(0, disponivel - n * minimo);
        const int total = std::max(1, soma(larguras));
        int usado = 0;
        for (int c = 0; c < n - 1; ++c) {
            finais[c] = minimo + int((long long)resto * std::max(0, larguras[c]) / total);
            usado += finais[c];
        }
        finais[n - 1] = std::max(minimo, disponivel - usado);
    }
    const QFont fonte = fonteEmEscala(grade->font(), encaixe.escalaFonte);
    // The font is set only when it differs, which avoids a needless header relayout.
    if (cabecalho->font() != fonte)
        cabecalho->setFont(fonte);
    for (int c = 0; c < n; ++c)
        cabecalho->resizeSection(c, finais[c]);
    return encaixe;
}

} // namespace RegrasLayout
