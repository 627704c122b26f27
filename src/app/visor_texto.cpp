/*
 * Shows a text held in blocks without ever holding it whole. indexar reads each block once and
 * records each block's byte offset, where every kPasso-th line starts, the line count and the
 * longest line. Drawing, hit testing and copying then reach line n by jumping to the nearest
 * recorded start and walking forward with fimDaLinha. Blocks are read through a two-slot cache, so
 * a line that crosses a block boundary is not read twice. Selection is kept as an anchor and a
 * cursor, with columns in UTF-16 units of each line as exibida shows it.
 */
#include "app/visor_texto.h"

#include "app/carga_memo.h"
#include "entrada/leitura_texto.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

namespace {

// Where every kPasso-th line starts is kept; any other line is found from there.
constexpr qsizetype kPasso = 64;
// Pixels between the viewport's left edge and column 0; the horizontal range adds it on both
// sides.
constexpr int kMargem = 4;

// The first of '\n' and '\r' in s from de on, or s.size(): the next of each is kept in
// proximoLf and proximoCr, so a text with only one kind of break is read once.
std::size_t proximaQuebra(std::string_view s, std::size_t de, std::size_t &proximoLf, std::size_t &proximoCr)
{
    // A remembered position is reused while it is still at or after de, and searched again only
    // when it falls behind or is unset (npos).
    const auto buscar = [&](char c, std::size_t &proximo) {
        if (proximo < de || proximo == std::string_view::npos) {
            const void *achado = std::memchr(s.data() + de, c, s.size() - de);
            // Not found becomes s.size(), which is never below de, so a kind of break that is
            // absent is searched for only once per string.
            proximo = achado ? std::size_t(static_cast<const char *>(achado) - s.data()) : s.size();
        }
    };
    buscar('\n', proximoLf);
    buscar('\r', proximoCr);
    return std::min(proximoLf, proximoCr);
}

} // namespace

VisorTexto::VisorTexto(QWidget *pai) : QAbstractScrollArea(pai)
{
    // Strong focus lets a click or Tab bring the shortcuts to keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    limpar();
}

void VisorTexto::limpar()
{
    texto_ = {};
    iniciosBlocos_ = {0};
    marcos_ = {0};
    linhas_ = 0;
    maiorLinha_ = 0;
    ancora_ = cursor_ = {};
    for (int i = 0; i < 2; ++i) {
        buffers_[i] = {};
        vistas_[i] = {};
        // An impossible block index, so neither slot answers any lookup.
        lidos_[i] = std::size_t(-1);
    }
    ajustarBarras();
    viewport()->update();
}

void VisorTexto::mostrar(BlocosTexto texto, const std::function<void(int)> &progresso)
{
    // Drops the old index and cache before the new text arrives, so nothing from it survives.
    limpar();
    texto_ = std::move(texto);
    indexar(progresso);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    ajustarBarras();
    viewport()->update();
}

void VisorTexto::indexar(const std::function<void(int)> &progresso)
{
    // Even an empty text has one line, and a final break opens one more empty line: "a\n" has 2.
    linhas_ = 1;
    std::size_t base = 0, inicioLinha = 0, fimCr = 0;
    bool crNoFim = false; // a CR ended the last block: an LF may follow in the next
    const auto quebra = [&](std::size_t fim, std::size_t proxima) {
        maiorLinha_ = std::max(maiorLinha_, fim - inicioLinha);
        inicioLinha = proxima;
        if (linhas_ % kPasso == 0)
            marcos_.push_back(proxima);
        ++linhas_;
    };
    for (std::size_t k = 0; k < texto_.quantos; ++k) {
        // buffers_[0] is scratch here; the cache ignores it because lidos_ is still empty.
        const std::string_view v = texto_.bloco(k, buffers_[0]);
        std::size_t i = 0;
        // The CR left pending ends the line at the CR. An LF at the start of this block belongs to
        // the same break, so the next line starts after it. Empty blocks just carry the pending CR
        // along.
        if (crNoFim && !v.empty()) {
            i = v[0] == '\n' ? 1 : 0;
            quebra(fimCr, base + i);
            crNoFim = false;
        }
        std::size_t proximoLf = std::string_view::npos, proximoCr = std::string_view::npos;
        while (i < v.size()) {
            const std::size_t q = proximaQuebra(v, i, proximoLf, proximoCr);
            if (q == v.size())
                break;
            // A CR as the block's last byte may be half of a CR LF, so its break waits for the
            // next block.
            if (v[q] == '\r' && q + 1 == v.size()) {
                crNoFim = true;
                fimCr = base + q;
                i = v.size();
                break;
            }
            // v[q + 1] exists here, because a CR in the last byte was handled just above.
            i = q + (v[q] == '\r' && v[q + 1] == '\n' ? 2 : 1);
            quebra(base + q, base + i);
        }
        base += v.size();
        // Each block's end is appended, so the vector ends with the total byte count.
        iniciosBlocos_.push_back(base);
        if (progresso)
            progresso(int(1000 * (k + 1) / texto_.quantos));
    }
    // A text ending in CR closes its last line there and adds an empty one.
    if (crNoFim)
        quebra(fimCr, base);
    // The last line, which has no break, also counts toward the width.
    maiorLinha_ = std::max(maiorLinha_, base - inicioLinha);
    buffers_[0] = {};
}

std::string_view VisorTexto::bloco(std::size_t k) const
{
    // The two slots are reused alternately, so the two blocks read last stay readable. Returning a
    // slot's view is only valid until that slot is read into again.
    for (int i = 0; i < 2; ++i)
        if (lidos_[i] == k)
            return vistas_[i];
    const int i = proximoBuffer_;
    proximoBuffer_ = 1 - i;
    // The slot is marked empty before reading, so a read that throws never leaves it claiming its
    // old block.
    lidos_[i] = std::size_t(-1);
    try {
        vistas_[i] = texto_.bloco(k, buffers_[i]);
    } catch (const std::exception &) {
        return {}; // a block that cannot be read back is shown empty
    }
    lidos_[i] = k;
    return vistas_[i];
}

VisorTexto::Quebra VisorTexto::fimDaLinha(std::size_t inicio) const
{
    // total is the text's length in bytes.
    const std::size_t total = iniciosBlocos_.back();
    for (std::size_t p = inicio; p < total;) {
        const std::size_t k = blocoDe(p);
        const std::string_view v = bloco(k);
        const std::size_t base = iniciosBlocos_[k];
        // A failed read came back empty; its size gives it away. The line then ends where reading
        // stopped, and the next line starts at the text's end.
        if (v.size() != iniciosBlocos_[k + 1] - base)
            return {p, total}; // unreadable
        std::size_t lf = std::string_view::npos, cr = std::string_view::npos;
        const std::size_t q = proximaQuebra(v, p - base, lf, cr);
        if (q < v.size()) {
            const std::size_t fim = base + q;
            if (v[q] == '\n')
                return {fim, fim + 1};
            // A CR at the block's end looks at the first byte of the next block. A CR at byte 99
            // followed by a block that opens with LF gives {99, 101}.
            const bool lfDepois = q + 1 < v.size()
                                      ? v[q + 1] == '\n'
                                      : fim + 1 < total && k + 1 < texto_.quantos && bloco(k + 1)[0] == '\n';
            return {fim, fim + (lfDepois ? 2 : 1)};
        }
        p = base + v.size();
    }
    // No break before the end: this is the last line.
    return {total, total};
}

std::size_t VisorTexto::inicioDaLinha(qsizetype n) const
{
    std::size_t inicio = marcos_[std::size_t(n / kPasso)];
    for (qsizetype i = n % kPasso; i > 0; --i)
        inicio = fimDaLinha(inicio).proxima;
    return inicio;
}

std::size_t VisorTexto::blocoDe(std::size_t posicao) const
{
    // upper_bound finds the first block starting after posicao, and the block before it holds it.
    // Empty blocks share their start with the next one and are passed over. With starts {0, 100,
    // 100, 250}, position 100 gives block 2.
    return std::size_t(std::upper_bound(iniciosBlocos_.begin(), iniciosBlocos_.end(), posicao) - iniciosBlocos_.begin())
           - 1;
}

void VisorTexto::percorrer(std::size_t de, std::size_t ate, const std::function<void(std::string_view)> &trecho) const
{
    while (de < ate) {
        const std::size_t k = blocoDe(de);
        const std::string_view lido = bloco(k);
        if (lido.size() != iniciosBlocos_[k + 1] - iniciosBlocos_[k])
            return; // unreadable
        // substr clips to the block's end and to ate, so each piece lies within one block.
        const std::string_view v = lido.substr(de - iniciosBlocos_[k], ate - de);
        trecho(v);
        de += v.size();
    }
}

std::string VisorTexto::bytes(std::size_t de, std::size_t ate) const
{
    std::string r;
    r.reserve(ate - de);
    percorrer(de, ate, [&r](std::string_view v) { r.append(v); });
    return r;
}

QString VisorTexto::exibida(std::size_t inicio, std::size_t fim) const
{
    // A line of many megabytes is counted where it lies, and only its start is decoded.
    std::size_t caracteres = 0;
    // No UTF-8 sequence yields more UTF-16 units than its bytes, so a line within the limit in
    // bytes is decoded without counting.
    if (fim - inicio > std::size_t(kLinhaMaximaExibida))
        percorrer(inicio, fim, [&caracteres](std::string_view v) { caracteres += UnidadesUtf16(v); });
    if (caracteres <= std::size_t(kLinhaMaximaExibida)) {
        const std::string b = bytes(inicio, fim);
        return QString::fromUtf8(b.data(), qsizetype(b.size()));
    }
    // Four bytes at most a character: this start holds every character shown.
    const std::string b = bytes(inicio, std::min(fim, inicio + 4 * std::size_t(kLinhaMaximaExibida)));
    // The note is given the whole line's length in UTF-16 units, not just the part shown.
    return QString::fromUtf8(b.data(), qsizetype(b.size())).left(kLinhaMaximaExibida)
           + notaLinhaCortada(qsizetype(caracteres));
}

QString VisorTexto::linha(qsizetype n) const
{
    // An out-of-range line gives an empty string.
    if (n < 0 || n >= linhas_)
        return {};
    const std::size_t inicio = inicioDaLinha(n);
    return exibida(inicio, fimDaLinha(inicio).fim);
}

void VisorTexto::prepararLayout(QTextLayout &layout, const QString &texto) const
{
    layout.setText(texto);
    layout.setFont(font());
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::NoWrap);
    // Tab stops every four spaces' width.
    opcao.setTabStopDistance(4 * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    layout.setTextOption(opcao);
    layout.beginLayout();
    // One unwrapped line, so lineAt(0) exists for drawing and for xToCursor.
    layout.createLine();
    layout.endLayout();
}

void VisorTexto::ajustarBarras()
{
    const int altura = std::max(1, fontMetrics().lineSpacing());
    const int cabem = std::max(1, viewport()->height() / altura);
    // The maximum leaves the last page full: with 1000 lines and 40 that fit, it is 960. It is
    // capped at INT_MAX because the scroll bar holds an int.
    verticalScrollBar()->setRange(0, int(std::min<qsizetype>(INT_MAX, std::max<qsizetype>(0, linhas_ - cabem))));
    verticalScrollBar()->setPageStep(cabem);
    verticalScrollBar()->setSingleStep(1);
    const qreal caractere = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
    // The width is guessed as bytes times the width of 'M', and capped near the cut length, since
    // no longer line is ever laid out.
    const qreal largura = qreal(std::min<std::size_t>(maiorLinha_, std::size_t(kLinhaMaximaExibida) + 80)) * caractere;
    horizontalScrollBar()->setRange(0, std::max(0, int(largura) + 2 * kMargem - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, int(caractere)));
}

void VisorTexto::resizeEvent(QResizeEvent *evento)
{
    QAbstractScrollArea::resizeEvent(evento);
    ajustarBarras();
}

void VisorTexto::paintEvent(QPaintEvent *)
{
    QPainter pintor(viewport());
    pintor.setPen(palette().text().color());
    const int altura = std::max(1, fontMetrics().lineSpacing());
    const qsizetype primeira = verticalScrollBar()->value();
    // Two extra lines cover a partial line at the bottom.
    const qsizetype ultima = std::min(linhas_, primeira + viewport()->height() / altura + 2);
    const qreal x = kMargem - horizontalScrollBar()->value();
    // The defaulted <=> orders positions by line, then column.
    const auto [de, ate] = std::minmax(ancora_, cursor_);
    QTextCharFormat selecionado;
    selecionado.setBackground(palette().highlight());
    selecionado.setForeground(palette().highlightedText());
    std::size_t inicio = primeira < ultima ? inicioDaLinha(primeira) : 0;
    for (qsizetype n = primeira; n < ultima; ++n) {
        const Quebra q = fimDaLinha(inicio);
        QTextLayout layout;
        prepararLayout(layout, exibida(inicio, q.fim));
        QList<QTextLayout::FormatRange> trechos;
        // Lines inside the selection are highlighted whole; only the first and last use columns.
        if (de != ate && n >= de.linha && n <= ate.linha) {
            const qsizetype a = n == de.linha ? de.coluna : 0;
            const qsizetype b = n == ate.linha ? ate.coluna : layout.text().size();
            if (b > a)
                trechos.append({int(a), int(b - a), selecionado});
        }
        layout.draw(&pintor, QPointF(x, qreal((n - primeira) * altura)), trechos);
        // Each next line starts where this one ended, so only the first visible line needs the
        // walk from a recorded start.
        inicio = q.proxima;
    }
}

VisorTexto::Posicao VisorTexto::posicaoEm(const QPoint &ponto) const
{
    if (linhas_ == 0)
        return {};
    const int altura = std::max(1, fontMetrics().lineSpacing());
    // A click above or below the text is clamped to the first or last line.
    const qsizetype n = std::clamp<qsizetype>(verticalScrollBar()->value() + ponto.y() / altura, 0, linhas_ - 1);
    QTextLayout layout;
    prepararLayout(layout, linha(n));
    const qreal x = ponto.x() - kMargem + horizontalScrollBar()->value();
    // A click in the left margin falls on column 0.
    return {n, layout.lineAt(0).xToCursor(std::max<qreal>(0, x))};
}

void VisorTexto::selecionar(Posicao ancora, Posicao cursor)
{
    ancora_ = ancora;
    cursor_ = cursor;
    viewport()->update();
}

void VisorTexto::selecionarTudo()
{
    if (linhas_ > 0)
        selecionar({}, {linhas_ - 1, linha(linhas_ - 1).size()});
}

QString VisorTexto::textoSelecionado() const
{
    const auto [de, ate] = std::minmax(ancora_, cursor_);
    if (de == ate || linhas_ == 0)
        return {};
    QString r;
    std::size_t inicio = inicioDaLinha(de.linha);
    for (qsizetype n = de.linha; n <= ate.linha && n < linhas_; ++n) {
        const Quebra q = fimDaLinha(inicio);
        // The whole line is decoded, not the cut form. For a line that is not cut the two are the
        // same, so the columns apply unchanged.
        const std::string b = bytes(inicio, q.fim);
        const QString s = QString::fromUtf8(b.data(), qsizetype(b.size()));
        const qsizetype a = n == de.linha ? de.coluna : 0;
        // A selection that reaches the cut of a line shown cut takes the rest of it.
        qsizetype z = n == ate.linha ? ate.coluna : s.size();
        if (s.size() > kLinhaMaximaExibida && z >= kLinhaMaximaExibida)
            z = s.size();
        // The clamp to 0 keeps a start column past the end from giving a negative length; breaks
        // of every kind come out as LF.
        r += QStringView(s).mid(a, std::max<qsizetype>(0, z - a));
        if (n < ate.linha)
            r += QLatin1Char('\n');
        inicio = q.proxima;
    }
    return r;
}

void VisorTexto::keyPressEvent(QKeyEvent *evento)
{
    // There is no caret, so Home/End and Ctrl+Home/End only scroll.
    if (evento->matches(QKeySequence::SelectAll))
        selecionarTudo();
    else if (evento->matches(QKeySequence::Copy))
        QGuiApplication::clipboard()->setText(textoSelecionado());
    else if (evento->matches(QKeySequence::MoveToStartOfDocument))
        verticalScrollBar()->setValue(0);
    else if (evento->matches(QKeySequence::MoveToEndOfDocument))
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    else if (evento->matches(QKeySequence::MoveToStartOfLine))
        horizontalScrollBar()->setValue(0);
    else if (evento->matches(QKeySequence::MoveToEndOfLine))
        horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
    else
        QAbstractScrollArea::keyPressEvent(evento); // arrows and pages
}

void VisorTexto::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(evento);
    const Posicao p = posicaoEm(evento->position().toPoint());
    // Shift keeps the old anchor and moves only the cursor.
    selecionar(evento->modifiers() & Qt::ShiftModifier ? ancora_ : p, p);
}

void VisorTexto::mouseMoveEvent(QMouseEvent *evento)
{
    if (!(evento->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(evento);
    const QPoint ponto = evento->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (ponto.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (ponto.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The anchor stays where the press put it.
    selecionar(ancora_, posicaoEm(ponto));
}
