#include "app/carga_memo.h"

#include "entrada/leitura_texto.h"

#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

QString notaLinhaCortada(qsizetype caracteres)
{
    return QStringLiteral(" [… linha cortada na exibição: %L1 caracteres no arquivo]").arg(caracteres);
}

namespace {

// Colouring a memo costs time on every line; past this size the text is shown plain.
constexpr qsizetype kMaximoParaColorir = 4 * 1024 * 1024;
// A long text goes into the memo in pieces, so the window can show how far it got.
constexpr qsizetype kPedacoMemo = 4 * 1024 * 1024;

// A memo of a hundred million characters takes the window many seconds and gigabytes to
// lay out, for text nobody reads through: past this size it shows the beginning, with a
// note; the data keep everything.
constexpr qsizetype kMaximoExibido = 16 * 1024 * 1024;

// The text with its over-long lines cut; a null text when no line is that long.
QString comLinhasCortadas(QStringView texto)
{
    QString exibido;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fim = inicio;
        while (fim < texto.size() && texto.at(fim) != QLatin1Char('\n') && texto.at(fim) != QLatin1Char('\r'))
            ++fim;
        if (fim - inicio > kLinhaMaximaExibida) {
            if (exibido.isNull())
                exibido = texto.left(inicio).toString();
            exibido += texto.mid(inicio, kLinhaMaximaExibida);
            exibido += notaLinhaCortada(fim - inicio);
        } else if (!exibido.isNull()) {
            exibido += texto.mid(inicio, fim - inicio);
        }
        const qsizetype quebra = fim < texto.size() ? 1 : 0;
        if (!exibido.isNull() && quebra)
            exibido += texto.at(fim);
        inicio = fim + quebra;
    }
    return exibido;
}

// The characters of texto from de to ate, as the memo takes them.
QString decodificado(QStringView texto, std::size_t de, std::size_t ate)
{
    return texto.mid(qsizetype(de), qsizetype(ate - de)).toString();
}
QString decodificado(std::string_view utf8, std::size_t de, std::size_t ate)
{
    return QString::fromUtf8(utf8.data() + de, qsizetype(ate - de));
}

// Where the piece of texto that starts at de ends: after the first line break once it
// holds kPedacoMemo characters or bytes, or at the end.
std::size_t fimDoPedaco(QStringView texto, std::size_t de)
{
    const qsizetype quebra = texto.indexOf(QLatin1Char('\n'), std::min(texto.size(), qsizetype(de) + kPedacoMemo));
    return quebra < 0 ? std::size_t(texto.size()) : std::size_t(quebra + 1);
}
std::size_t fimDoPedaco(std::string_view utf8, std::size_t de)
{
    const std::size_t quebra = utf8.find('\n', std::min(utf8.size(), de + std::size_t(kPedacoMemo)));
    return quebra == std::string_view::npos ? utf8.size() : quebra + 1;
}

// Puts texto (a QStringView, or UTF-8 in a std::string_view), of caracteres characters,
// into the memo, with the note at both ends when there is one; inteiro tells whether it
// is the whole text, uncut.
template <typename Texto>
bool preencher(QPlainTextEdit *memo, RealceSintaxe *realce, EsquemaRealce esquema, Texto texto, qsizetype caracteres,
               const QString &nota, bool inteiro, const std::function<void(int)> &progresso)
{
    // What the memo shows cut cannot be edited back into the data.
    memo->setReadOnly(!inteiro);
    if (!inteiro) // still read by keyboard: arrows, Page Up/Down, Ctrl+Home/End
        memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (progresso)
        progresso(0);
    realce->setDocument(nullptr);
    realce->usarEsquema(std::move(esquema));
    const qsizetype exibidos = nota.isEmpty() ? caracteres : caracteres + 2 * (nota.size() + 1);
    if (exibidos <= kPedacoMemo) {
        memo->setPlainText(decodificado(texto, 0, std::size_t(texto.size())));
    } else {
        QTextDocument *documento = memo->document();
        documento->clear();
        documento->setUndoRedoEnabled(false);
        QTextCursor cursor(documento);
        if (!nota.isEmpty())
            cursor.insertText(nota + QLatin1Char('\n'));
        const std::size_t tamanho = std::size_t(texto.size());
        for (std::size_t de = 0; de < tamanho;) {
            const std::size_t ate = fimDoPedaco(texto, de);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(decodificado(texto, de, ate));
            de = ate;
            if (progresso)
                progresso(int(1000 * de / tamanho));
        }
        if (!nota.isEmpty()) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QLatin1Char('\n') + nota);
        }
        documento->setUndoRedoEnabled(true);
        memo->moveCursor(QTextCursor::Start);
    }
    if (exibidos <= kMaximoParaColorir)
        realce->setDocument(memo->document());
    return inteiro;
}

// The note at both ends of a text shown cut: whoever opens the memo sees it without
// scrolling 16 million characters.
QString notaDoCorte(qsizetype exibidos, qsizetype total)
{
    return QStringLiteral("[… exibidos só os primeiros %L1 de %L2 caracteres; os dados continuam completos]")
        .arg(exibidos)
        .arg(total);
}

// Shows inicio, the start of a text of total characters that holds at least the first
// kMaximoExibido + 1 of them (all of them when there are fewer).
bool mostrar(QPlainTextEdit *memo, RealceSintaxe *realce, QStringView inicio, qsizetype total, EsquemaRealce esquema,
             const std::function<void(int)> &progresso)
{
    const bool longo = total > kMaximoExibido;
    qsizetype fim = inicio.size();
    if (longo) {
        fim = inicio.lastIndexOf(QLatin1Char('\n'), kMaximoExibido);
        if (fim <= 0)
            fim = kMaximoExibido;
    }
    const QString cortado = comLinhasCortadas(inicio.left(fim));
    const bool cortouLinha = !cortado.isNull();
    const QStringView texto = cortouLinha ? QStringView(cortado) : inicio.left(fim);
    return preencher(memo, realce, std::move(esquema), texto, texto.size(), longo ? notaDoCorte(fim, total) : QString(),
                     !longo && !cortouLinha, progresso);
}

} // namespace

bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &textoArquivo, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso)
{
    return mostrar(memo, realce, textoArquivo, textoArquivo.size(), std::move(esquema), progresso);
}

namespace {

// How the start of a UTF-8 text is shown. Most texts need no cut inside a line: their
// shown part then goes into the memo decoded a piece at a time, and only texts with a
// line cut for display are decoded whole first.
struct InicioUtf8 {
    std::size_t bytesAte = 0;      // the prefix holding the first kMaximoExibido + 1 characters
    std::size_t bytesExibidos = 0; // the shown part, when no cut inside a line is needed
    qsizetype exibidos = 0;        // its characters
    bool semCortes = false;
};

InicioUtf8 examinar(std::string_view utf8, bool longo)
{
    InicioUtf8 r;
    qsizetype unidades = 0, inicioLinha = 0, ultimaQuebra = -1;
    bool linhaLonga = false;
    std::size_t i = 0;
    for (; i < utf8.size() && unidades <= kMaximoExibido; ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == '\n' || b == '\r') {
            linhaLonga = linhaLonga || unidades - inicioLinha > kLinhaMaximaExibida;
            inicioLinha = unidades + 1;
            if (b == '\n') {
                ultimaQuebra = unidades;
                r.bytesExibidos = i;
            }
        }
        unidades += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    // The rest of a character begun.
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
        ++i;
    r.bytesAte = i;
    if (longo) {
        r.exibidos = ultimaQuebra;
        r.semCortes = ultimaQuebra > 0 && !linhaLonga;
    } else {
        r.bytesExibidos = utf8.size();
        r.exibidos = unidades;
        r.semCortes = !linhaLonga && unidades - inicioLinha <= kLinhaMaximaExibida;
    }
    return r;
}

// Shows the start of a UTF-8 text of total characters (all of it when it is no longer
// than kMaximoExibido).
bool mostrarUtf8(QPlainTextEdit *memo, RealceSintaxe *realce, std::string_view utf8, qsizetype total,
                 EsquemaRealce esquema, const std::function<void(int)> &progresso)
{
    const bool longo = total > kMaximoExibido;
    const InicioUtf8 inicio = examinar(utf8, longo);
    if (!inicio.semCortes)
        return mostrar(memo, realce, QString::fromUtf8(utf8.data(), qsizetype(inicio.bytesAte)), total,
                       std::move(esquema), progresso);
    return preencher(memo, realce, std::move(esquema), utf8.substr(0, inicio.bytesExibidos), inicio.exibidos,
                     longo ? notaDoCorte(inicio.exibidos, total) : QString(), !longo, progresso);
}

} // namespace

bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const PedacosUtf8 &texto, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso)
{
    // Only the start is gathered: each byte is at most one character, so once the bytes
    // gathered hold more characters than are shown the rest is not needed.
    std::string inicio;
    std::size_t unidades = 0;
    bool completo = false;
    while (unidades <= std::size_t(kMaximoExibido)) {
        const std::string_view pedaco = texto.proximo();
        if (pedaco.empty()) {
            completo = true;
            break;
        }
        inicio += pedaco;
        unidades += UnidadesUtf16(pedaco);
    }
    return mostrarUtf8(memo, realce, inicio, qsizetype(completo ? unidades : std::max(unidades, texto.unidades)),
                       std::move(esquema), progresso);
}

bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, std::string_view textoUtf8, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso)
{
    return mostrarUtf8(memo, realce, textoUtf8, qsizetype(UnidadesUtf16(textoUtf8)), std::move(esquema), progresso);
}

namespace {

// Puts the viewer in the memo's place, or the memo back in the viewer's.
void exibirVisor(QPlainTextEdit *memo, VisorTexto *visor, bool noVisor)
{
    const bool focado = memo->hasFocus() || visor->hasFocus();
    auto *pilha = qobject_cast<QStackedWidget *>(memo->parentWidget());
    if (!pilha) {
        visor->setVisible(noVisor);
        memo->setVisible(!noVisor);
    } else if (pilha->currentWidget() == memo || pilha->currentWidget() == visor) {
        pilha->setCurrentWidget(noVisor ? static_cast<QWidget *>(visor) : memo);
    }
    if (focado)
        (noVisor ? static_cast<QWidget *>(visor) : memo)->setFocus();
}

} // namespace

bool mostrarTexto(QPlainTextEdit *memo, VisorTexto *visor, RealceSintaxe *realce, const BlocosTexto &texto,
                  std::size_t unidades, EsquemaRealce esquema, const std::function<void(int)> &progresso)
{
    if (unidades <= std::size_t(kMaximoExibido)) {
        visor->limpar();
        exibirVisor(memo, visor, false);
        std::string buffer;
        std::size_t bloco = 0;
        const PedacosUtf8 pedacos{
            [&] { return bloco < texto.quantos ? texto.bloco(bloco++, buffer) : std::string_view(); }, unidades};
        return carregarMemo(memo, realce, pedacos, std::move(esquema), progresso);
    }
    realce->setDocument(nullptr);
    memo->clear();
    memo->setReadOnly(true);
    visor->mostrar(texto, progresso);
    exibirVisor(memo, visor, true);
    return false;
}

bool mostrarTexto(QPlainTextEdit *memo, VisorTexto *visor, RealceSintaxe *realce, const TextoArquivo &texto,
                  EsquemaRealce esquema, const std::function<void(int)> &progresso)
{
    const std::size_t unidades = UnidadesUtf16(texto.texto());
    if (unidades <= std::size_t(kMaximoExibido)) {
        visor->limpar();
        exibirVisor(memo, visor, false);
        return carregarMemo(memo, realce, texto.texto(), std::move(esquema), progresso);
    }
    return mostrarTexto(memo, visor, realce,
                        BlocosTexto{1, [texto](std::size_t, std::string &) { return texto.texto(); }}, unidades,
                        std::move(esquema), progresso);
}

void limparTexto(QPlainTextEdit *memo, VisorTexto *visor)
{
    visor->limpar();
    exibirVisor(memo, visor, false);
    memo->clear();
    memo->setReadOnly(false);
}
