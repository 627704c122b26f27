#include "app/carga_memo.h"

#include <QPlainTextEdit>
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

// The text with its over-long lines cut; a null text when no line is that long.
QString comLinhasCortadas(const QString &texto)
{
    QString exibido;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fim = inicio;
        while (fim < texto.size() && texto.at(fim) != QLatin1Char('\n') && texto.at(fim) != QLatin1Char('\r'))
            ++fim;
        if (fim - inicio > kLinhaMaximaExibida) {
            if (exibido.isNull())
                exibido = texto.left(inicio);
            exibido += QStringView(texto).mid(inicio, kLinhaMaximaExibida);
            exibido += QStringLiteral(" [… linha cortada na exibição: %L1 caracteres no arquivo]").arg(fim - inicio);
        } else if (!exibido.isNull()) {
            exibido += QStringView(texto).mid(inicio, fim - inicio);
        }
        const qsizetype quebra = fim < texto.size() ? 1 : 0;
        if (!exibido.isNull() && quebra)
            exibido += texto.at(fim);
        inicio = fim + quebra;
    }
    return exibido;
}

} // namespace

bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &textoArquivo, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso)
{
    const bool longo = textoArquivo.size() > kMaximoExibido;
    qsizetype fim = textoArquivo.size();
    if (longo) {
        fim = textoArquivo.lastIndexOf(QLatin1Char('\n'), kMaximoExibido);
        if (fim <= 0)
            fim = kMaximoExibido;
    }
    QString texto = longo ? textoArquivo.left(fim) : textoArquivo;
    const QString cortado = comLinhasCortadas(texto);
    const bool cortouLinha = !cortado.isNull();
    if (cortouLinha)
        texto = cortado;
    if (longo) {
        // The note at both ends: whoever opens the memo sees it without scrolling 16 million characters.
        const QString nota =
            QStringLiteral("[… exibidos só os primeiros %L1 de %L2 caracteres; os dados continuam completos]")
                .arg(fim)
                .arg(textoArquivo.size());
        texto = nota + QLatin1Char('\n') + texto + QLatin1Char('\n') + nota;
    }
    const bool inteiro = !longo && !cortouLinha;
    // What the memo shows cut cannot be edited back into the data.
    memo->setReadOnly(!inteiro);
    if (!inteiro) // still read by keyboard: arrows, Page Up/Down, Ctrl+Home/End
        memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (progresso)
        progresso(0);
    realce->setDocument(nullptr);
    realce->usarEsquema(std::move(esquema));
    if (texto.size() <= kPedacoMemo) {
        memo->setPlainText(texto);
    } else {
        QTextDocument *documento = memo->document();
        documento->clear();
        documento->setUndoRedoEnabled(false);
        QTextCursor cursor(documento);
        for (qsizetype inicio = 0; inicio < texto.size();) {
            qsizetype fimPedaco = texto.indexOf(QLatin1Char('\n'), std::min(texto.size(), inicio + kPedacoMemo));
            fimPedaco = fimPedaco < 0 ? texto.size() : fimPedaco + 1;
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(texto.mid(inicio, fimPedaco - inicio));
            inicio = fimPedaco;
            if (progresso)
                progresso(int(1000 * inicio / texto.size()));
        }
        documento->setUndoRedoEnabled(true);
        memo->moveCursor(QTextCursor::Start);
    }
    if (texto.size() <= kMaximoParaColorir)
        realce->setDocument(memo->document());
    return inteiro;
}
