/*
 * Turns a QXmlStreamReader error into a Portuguese message with its line and column. motivo
 * matches the reader's English errorString against a table of patterns built once from pairs of
 * texts; %1 and %2 in the English text become capture groups. The first match gives the Portuguese
 * text with the captured parts put back, and the parser's symbol notation is rewritten for the
 * last two entries. A text no pattern knows falls back to a generic message. If the error code
 * reports a premature end, the incomplete-document message is used instead.
 */
#include "entrada/erros_xml.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <iterator>
#include <vector>

namespace {

// Used by the table entry for a premature end and by the fallback, so both give the same words.
const char *const kIncompleto = "O documento XML termina antes do fim: está vazio ou incompleto.";

struct Traducao {
    // Anchored at both ends, so an error text matches only as a whole.
    QRegularExpression original;
    QString texto; // %1, %2: what the original's placeholders held
    bool simbolos; // they hold the parser's spelling of what it expected or met
};

// The parser spells classes of characters as "'[0-9]'", and lists what it expected as
// "'a', 'b', or 'c'".
QString simbolos(QString texto)
{
    // Order matters: ", or '" is replaced before " or '". The list "'a', 'b', or 'c'" thus becomes
    // "'a', 'b' ou 'c'", without a comma before "ou".
    return texto.replace(QLatin1String("'[0-9]'"), QLatin1String("um algarismo"))
        .replace(QLatin1String("'[a-zA-Z]'"), QLatin1String("uma letra"))
        .replace(QLatin1String("'EOF'"), QLatin1String("o fim do documento"))
        .replace(QLatin1String(", or '"), QLatin1String(" ou '"))
        .replace(QLatin1String(" or '"), QLatin1String(" ou '"));
}

// The parser's texts, placeholders as %1 and %2, against ours.
const std::vector<Traducao> &traducoes()
{
    // Built once, on first use; C++ initializes a function-local static only once even when
    // threads race.
    static const std::vector<Traducao> tabela = [] {
        const std::pair<const char *, const char *> pares[] = {
            {"Opening and ending tag mismatch.", "A etiqueta de fechamento não corresponde à de abertura."},
            {"Premature end of document.", kIncompleto},
            {"Extra content at end of document.", "Há conteúdo depois do fim do elemento raiz."},
            {"Start tag expected.", "Esperava-se a etiqueta de abertura de um elemento."},
            {"Invalid XML character.", "Caractere inválido em XML."},
            {"Unexpected ''.", "Caractere inválido em XML."}, // a control character, for one
            {"Invalid XML name.", "Nome inválido em XML."},
            {"Invalid document.", "O documento XML é inválido."},
            {"Encountered incorrectly encoded content.",
             "O conteúdo não está na codificação do documento (declarada ou UTF-8, quando não declarada)."},
            {"Sequence ']]>' not allowed in content.", "A sequência ']]>' não é permitida no texto."},
            {"Attribute '%1' redefined.", "O atributo '%1' aparece mais de uma vez no mesmo elemento."},
            {"Entity '%1' not declared.", "A entidade '%1' não foi declarada."},
            {"Invalid character reference.", "Referência de caractere inválida."},
            {"Invalid entity value.", "Valor de entidade inválido."},
            {"Self-referencing entity detected.", "Uma entidade se refere a si mesma."},
            {"Entity expands to more characters than the entity expansion limit.",
             "Uma entidade se expande para mais caracteres do que o limite permite."},
            {"Reference to unparsed entity '%1'.", "Referência à entidade não analisável '%1'."},
            {"Reference to external entity '%1' in attribute value.",
             "Referência à entidade externa '%1' no valor de um atributo."},
            {"Expected character data.", "Esperava-se texto."},
            {"XML declaration not at start of document.", "A declaração XML não está no início do documento."},
            {"Invalid XML version string.", "Versão de XML inválida."},
            {"Unsupported XML version.", "Versão de XML não suportada."},
            {"%1 is an invalid encoding name.", "%1 não é um nome de codificação válido."},
            {"Encoding %1 is unsupported", "A codificação %1 não é suportada."},
            {"Standalone accepts only yes or no.", "O atributo standalone aceita apenas yes ou no."},
            {"Invalid attribute in XML declaration.", "Atributo inválido na declaração XML."},
            {"The standalone pseudo attribute must appear after the encoding.",
             "O atributo standalone deve vir depois de encoding na declaração XML."},
            {"%1 is an invalid processing instruction name.", "%1 não é um nome válido de instrução de processamento."},
            {"Invalid processing instruction name.", "Nome inválido de instrução de processamento."},
            {"Unexpected character '%1' in public id literal.", "Caractere '%1' inesperado no identificador público."},
            {"%1 is an invalid PUBLIC identifier.", "%1 não é um identificador PUBLIC válido."},
            {"NDATA in parameter entity declaration.", "NDATA na declaração de uma entidade de parâmetro."},
            // The last two, tried when no other matched, hold the parser's spelling of
            // what it expected and what it met.
            {"Expected %1, but got %2.", "Esperava-se %1, mas veio %2."},
            {"Unexpected %1.", "Não se esperava %1 neste ponto."},
        };
        std::vector<Traducao> t;
        for (const auto &[original, texto] : pares) {
            // t.size() is the index of the pair being added, so only the last two pairs get true.
            // With N pairs, these are indices N-2 and N-1.
            const bool comSimbolos = t.size() + 2 >= std::size(pares);
            // escape puts a backslash before every character that is not a letter, digit or
            // underscore, '%' included. That is why the placeholders are looked for as "\%1" and
            // "\%2".
            QString padrao = QRegularExpression::escape(QString::fromLatin1(original));
            padrao.replace(QLatin1String("\\%1"), QLatin1String("(.*)"))
                .replace(QLatin1String("\\%2"), QLatin1String("(.*)"));
            // With DotMatchesEverythingOption, a captured part may span line breaks.
            t.push_back({QRegularExpression(QLatin1Char('^') + padrao + QLatin1Char('$'),
                                            QRegularExpression::DotMatchesEverythingOption),
                         QString::fromUtf8(texto), comSimbolos});
        }
        return t;
    }();
    return tabela;
}

QString motivo(const QXmlStreamReader &leitor)
{
    const QString original = leitor.errorString();
    // Entries are tried in order, so the two general patterns at the end catch only texts no
    // specific entry took. "Unexpected ''." wins over "Unexpected %1." because it comes first.
    for (const Traducao &t : traducoes()) {
        const QRegularExpressionMatch m = t.original.match(original);
        if (!m.hasMatch())
            continue;
        QStringList partes;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            partes << (t.simbolos ? simbolos(m.captured(i)) : m.captured(i));
        if (partes.size() == 1)
            return t.texto.arg(partes[0]);
        if (partes.size() == 2)
            return t.texto.arg(partes[0], partes[1]);
        // Entries without placeholders give their text as it is.
        return t.texto;
    }
    // A text of a parser version that this table does not know yet.
    return leitor.error() == QXmlStreamReader::PrematureEndOfDocumentError
               ? QString::fromUtf8(kIncompleto)
               : QStringLiteral("O documento não é XML bem formado.");
}

} // namespace

QString MensagemErroXml(const QXmlStreamReader &leitor)
{
    // The line and column are where the reader stopped.
    return QStringLiteral("%1 (linha %2, coluna %3)")
        .arg(motivo(leitor))
        .arg(leitor.lineNumber())
        .arg(leitor.columnNumber());
}
