#include "app/carga_memo.h"

#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Colouring a memo costs time on every line; past this size the text is shown plain.
constexpr qsizetype kMaximoParaColorir = 4 * 1024 * 1024;
// A long text goes into the memo in pieces, so the window can show how far it got.
constexpr qsizetype kPedacoMemo = 4 * 1024 * 1024;

// Laying out one line costs time and memory in proportion to its length: a line of
// tens of megabytes would freeze the window. Such lines are shown cut, with a note; the
// grid and the file keep every character.
constexpr qsizetype kLinhaMaximaExibida = 100000;

// A memo of a hundred million characters takes the window many seconds and gigabytes to
// lay out, for text nobody reads through: past this size it shows the beginning, with a
// note; the data keep everything.
constexpr qsizetype kMaximoExibido = 16 * 1024 * 1024;

// The text with its over-long lines cut; a null text when none was.
QString paraExibir(QStringView texto)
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
            exibido += QStringLiteral(" [… linha cortada na exibição: %L1 caracteres no arquivo]").arg(fim - inicio);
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
    const QString cortado = paraExibir(inicio.left(fim));
    const bool cortouLinha = !cortado.isNull();
    const QStringView texto = cortouLinha ? QStringView(cortado) : inicio.left(fim);
    // The note at both ends: whoever opens the memo sees it without scrolling 16 million characters.
    const QString nota =
        longo ? QStringLiteral("[… exibidos só os primeiros %L1 de %L2 caracteres; os dados continuam completos]")
                    .arg(fim)
                    .arg(total)
              : QString();
    const bool inteiro = !longo && !cortouLinha;
    // What the memo shows cut cannot be edited back into the data.
    memo->setReadOnly(!inteiro);
    if (!inteiro) // still read by keyboard: arrows, Page Up/Down, Ctrl+Home/End
        memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (progresso)
        progresso(0);
    realce->setDocument(nullptr);
    realce->usarEsquema(std::move(esquema));
    const qsizetype exibidos = longo ? texto.size() + 2 * (nota.size() + 1) : texto.size();
    if (exibidos <= kPedacoMemo) {
        memo->setPlainText(texto.toString());
    } else {
        QTextDocument *documento = memo->document();
        documento->clear();
        documento->setUndoRedoEnabled(false);
        QTextCursor cursor(documento);
        if (longo)
            cursor.insertText(nota + QLatin1Char('\n'));
        for (qsizetype de = 0; de < texto.size();) {
            qsizetype ate = texto.indexOf(QLatin1Char('\n'), std::min(texto.size(), de + kPedacoMemo));
            ate = ate < 0 ? texto.size() : ate + 1;
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(texto.mid(de, ate - de).toString());
            de = ate;
            if (progresso)
                progresso(int(1000 * de / texto.size()));
        }
        if (longo) {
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

// How many UTF-16 code units the UTF-8 text decodes to: one per byte that starts a
// character, one more for a character outside the basic plane.
qsizetype unidadesUtf16(std::string_view utf8)
{
    qsizetype unidades = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        unidades += (b & 0xC0) != 0x80;
        unidades += b >= 0xF0;
    }
    return unidades;
}

} // namespace

bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &textoArquivo, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso)
{
    return mostrar(memo, realce, textoArquivo, textoArquivo.size(), std::move(esquema), progresso);
}

bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, std::span<const std::string_view> pedacosUtf8,
                  EsquemaRealce esquema, const std::function<void(int)> &progresso)
{
    // Each byte gives at most one UTF-16 unit: decoding as many bytes as units are still
    // missing never goes far past what is shown.
    std::size_t bytes = 0;
    for (const std::string_view pedaco : pedacosUtf8)
        bytes += pedaco.size();
    QString inicio;
    inicio.reserve(qsizetype(std::min<std::size_t>(bytes, kMaximoExibido + 2)));
    QStringDecoder decodificador(QStringDecoder::Utf8);
    bool inteiro = true;
    for (std::string_view pedaco : pedacosUtf8) {
        while (!pedaco.empty() && inicio.size() <= kMaximoExibido) {
            const std::size_t parte = std::min(pedaco.size(), std::size_t(kMaximoExibido + 1 - inicio.size()));
            inicio += decodificador.decode(QByteArrayView(pedaco.data(), qsizetype(parte)));
            pedaco.remove_prefix(parte);
        }
        inteiro = inteiro && pedaco.empty();
    }
    qsizetype total = inicio.size();
    if (!inteiro) {
        total = 0;
        for (const std::string_view pedaco : pedacosUtf8)
            total += unidadesUtf16(pedaco);
        total = std::max(total, inicio.size());
    }
    return mostrar(memo, realce, inicio, total, std::move(esquema), progresso);
}

bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, std::string_view textoUtf8, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso)
{
    return carregarMemo(memo, realce, std::span<const std::string_view>(&textoUtf8, 1), std::move(esquema), progresso);
}
