/*
 * Colours each text block by an EsquemaRealce in four passes: symbol characters, numbers,
 * keywords, then strings and comments. Each later pass overwrites earlier formats where they
 * overlap. usarEsquema compiles the keyword list into one alternation regex and rehighlights the
 * document; sql and xml build the two schemes. A delimited span left open at a line's end carries
 * into the next block through the block state, which holds the delimiter's index or -1.
 */
#include "app/realce_sintaxe.h"

namespace {
// Italic is always set to the given value; bold is set only when asked, otherwise the format keeps
// its default weight.
QTextCharFormat formato(const QColor &cor, bool negrito = false, bool italico = false)
{
    QTextCharFormat f;
    f.setForeground(cor);
    if (negrito)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italico);
    return f;
}
const QColor kFucsia(0xFF, 0x00, 0xFF);
const QColor kAzulMarinho(0x00, 0x00, 0x80);
const QColor kVerdeAzulado(0x00, 0x80, 0x80);
const QColor kVerde(0x00, 0x80, 0x00);
} // namespace

EsquemaRealce EsquemaRealce::sql()
{
    EsquemaRealce e;
    e.palavrasChave = {
        "Proc",   "Procedure", "Begin",       "End",    "While",   "BEGIN", "END",   "FOR",      "TO",     "DO",
        "NOT",    "IF",        "ELSE",        "WHILE",  "REPEAT",  "UNTIL", "BREAK", "CONTINUE", "EXEC",   "Insert",
        "Values", "Update",    "From",        "Delete", "Declare", "Set",   "Open",  "Fetch",    "Close",  "Deallocate",
        "Return", "Rollback",  "Transaction", "Trans",  "and",     "or",    "Order", "By",       "Group",  "Having",
        "Where",  "Left",      "Right",       "Join",   "Inner",   "Outer", "On",    "Create",   "Select", "Like"};
    // SQL keywords match in any case, so "select" and "SELECT" both colour. The XML scheme keeps
    // the default case-sensitive matching.
    e.caixa = Qt::CaseInsensitive;
    e.formatoPalavraChave = formato(kVerde);
    e.formatoNumero = formato(kFucsia, true);
    e.formatoSimbolo = formato(kVerdeAzulado);
    e.simbolos = QStringLiteral(" ,;:.(){}[]=-*/^%<>#");
    e.delimitados = {{"\"", "\"", formato(Qt::blue)},
                     {"'", QString(), formato(kAzulMarinho, false, true)},
                     {"{", "}", formato(kAzulMarinho, false, true)}};
    return e;
}

EsquemaRealce EsquemaRealce::xml()
{
    EsquemaRealce e;
    e.palavrasChave = {"val",        "encoding", "xml version", "]]",       "![CDATA[", "![IGNORE[",
                       "![INCLUDE[", "!ELEMENT", "!DOCTYPE",    "PCDATA",   "REQUIRED", "IMPLIED",
                       "FIXED",      "ENTITY",   "NMTOKEN",     "NMTOKENS", "NOTATION", "ID",
                       "IDREF",      "IDREFS",   "xml:space",   "xml:lang"};
    e.formatoPalavraChave = formato(kVerde);
    e.formatoNumero = formato(kFucsia, true);
    e.formatoSimbolo = formato(kVerdeAzulado);
    e.simbolos = QStringLiteral(" =<?/>#");
    e.delimitados = {{"'", "'", formato(Qt::blue)},
                     {"\"", "\"", formato(Qt::black)},
                     {"//", QString(), formato(kAzulMarinho, false, true)},
                     {"<!--", "-->", formato(kAzulMarinho, false, true)}};
    return e;
}

RealceSintaxe::RealceSintaxe(QTextDocument *documento, EsquemaRealce esquema) : QSyntaxHighlighter(documento)
{
    usarEsquema(std::move(esquema));
}

void RealceSintaxe::usarEsquema(EsquemaRealce esquema)
{
    esquema_ = std::move(esquema);
    QStringList alternativas;
    for (const QString &p : esquema_.palavrasChave) {
        // Word boundaries wrap only keywords that start and end with a letter or digit. "![CDATA["
        // gets none, since \b beside a symbol would demand a word character next to it.
        const bool palavra = p.front().isLetterOrNumber() && p.back().isLetterOrNumber();
        alternativas << (palavra ? QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(p))
                                 : QRegularExpression::escape(p));
    }
    palavras_.setPattern(alternativas.join(QLatin1Char('|')));
    palavras_.setPatternOptions(esquema_.caixa == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                                      : QRegularExpression::NoPatternOption);
    rehighlight();
}

void RealceSintaxe::highlightBlock(const QString &texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (esquema_.simbolos.contains(texto.at(i)))
            setFormat(int(i), 1, esquema_.formatoSimbolo);
    for (auto it = numeros_.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), esquema_.formatoNumero);
    }
    for (auto it = palavras_.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), esquema_.formatoPalavraChave);
    }

    // Strings and comments, left to right; a block comment may continue from the last
    // line (the block state holds which one, or -1).
    qsizetype pos = 0;
    int aberto = previousBlockState();
    // Reset first, so only a span still open at the line's end sets a carried state.
    setCurrentBlockState(-1);
    while (pos <= texto.size()) {
        if (aberto < 0) {
            qsizetype melhor = -1;
            // The earliest opener wins. On a tie the first one in delimitados order stays, because
            // only a strictly smaller position replaces it.
            for (std::size_t d = 0; d < esquema_.delimitados.size(); ++d) {
                const qsizetype achado = texto.indexOf(esquema_.delimitados[d].abre, pos);
                if (achado >= 0 && (melhor < 0 || achado < melhor))
                    melhor = achado, aberto = int(d);
            }
            if (melhor < 0)
                return;
            pos = melhor;
        }
        const auto &d = esquema_.delimitados[std::size_t(aberto)];
        // A span carried from the previous line has no opener on this line, so the closer is
        // sought from column 0. Otherwise the search starts past the opener, so a quote cannot
        // close itself. Example: for a "b" c the opener is at 2, the search starts at 3, the
        // closer is at 4, and columns 2 to 4 get the format.
        const qsizetype inicioBusca = previousBlockState() == aberto && pos == 0 ? 0 : pos + d.abre.size();
        if (d.fecha.isEmpty()) {
            setFormat(int(pos), int(texto.size() - pos), d.formato);
            return;
        }
        const qsizetype fecha = texto.indexOf(d.fecha, inicioBusca);
        if (fecha < 0) {
            setFormat(int(pos), int(texto.size() - pos), d.formato);
            // Only block comments run on; an open string ends with its line.
            if (d.abre.size() > 1 || d.abre == QLatin1String("{"))
                setCurrentBlockState(aberto);
            return;
        }
        const qsizetype fim = fecha + d.fecha.size();
        setFormat(int(pos), int(fim - pos), d.formato);
        // Scanning goes on after the closer, so one line can hold several spans.
        pos = fim;
        aberto = -1;
    }
}
