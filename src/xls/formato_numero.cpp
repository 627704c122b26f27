// Analysis of format codes into sections, choice of the section for a value, the built-in
// formats and the per-workbook cache.

#include "xls/formato_numero_secao.h"

#include <cmath>

namespace xls {

namespace {

// The three digit placeholders. analisarSecao uses this both to take digit tokens and to decide
// whether a comma stands between digits.
bool ehDigito(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

// The languages format codes name most often by their Windows language id.
QLocale localeDoLcid(uint lcid)
{
    // Only the language id is looked at; colchetes masks it to 16 bits first. Any id not listed
    // gives the C locale, which colchetes reads as "no language", so the section keeps no names of
    // its own. 0x040A and 0x0C0A both give Spain.
    switch (lcid) {
    case 0x0409:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    case 0x0809:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 0x0416:
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    case 0x0816:
        return QLocale(QLocale::Portuguese, QLocale::Portugal);
    case 0x040A:
    case 0x0C0A:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case 0x080A:
        return QLocale(QLocale::Spanish, QLocale::Mexico);
    case 0x2C0A:
        return QLocale(QLocale::Spanish, QLocale::Argentina);
    case 0x0407:
        return QLocale(QLocale::German, QLocale::Germany);
    case 0x040C:
        return QLocale(QLocale::French, QLocale::France);
    case 0x0410:
        return QLocale(QLocale::Italian, QLocale::Italy);
    case 0x0413:
        return QLocale(QLocale::Dutch, QLocale::Netherlands);
    default:
        return QLocale::c();
    }
}

// Drops one trailing dot, so an abbreviated name such as "jan." is stored as "jan". A second dot
// would stay.
QString semPonto(QString nome)
{
    if (nome.endsWith(u'.'))
        nome.chop(1);
    return nome;
}

// Text that follows a literal joins that token rather than starting a new one, so "a""b" leaves a
// single literal "ab". A new token keeps Token's default type.
void literal(SecaoFormato &s, const QString &texto)
{
    if (!s.tokens.empty() && s.tokens.back().tipo == TipoToken::Literal) {
        s.tokens.back().texto += texto;
        return;
    }
    Token t;
    t.texto = texto;
    s.tokens.push_back(t);
}

// largura is the letter or digit count the token was written with (for example 2 for "hh"), capped
// by the caller.
void token(SecaoFormato &s, TipoToken tipo, int largura = 0)
{
    Token t;
    t.tipo = tipo;
    t.largura = largura;
    s.tokens.push_back(t);
}

// Counts equal characters from i onward, compared in lower case, so letra must be lower case. For
// example "YYYY" at 0 with 'y' gives 4, and a non-matching c[i] gives 0.
int repeticoes(const QString &c, int i, QChar letra)
{
    int n = 0;
    while (i + n < c.size() && c[i + n].toLower() == letra)
        ++n;
    return n;
}

// A bracketed part: colour, condition, currency and locale, or elapsed time.
void colchetes(SecaoFormato &s, const QString &dentro)
{
    // "[h]", "[mm]" or "[sss]" (one letter repeated) is elapsed time. It records the unit letter
    // and the width, and marks the section as a date. A following "mm" then becomes minutes
    // through the neighbour rule after the main loop.
    const QString baixo = dentro.toLower();
    if (!baixo.isEmpty() && (baixo[0] == u'h' || baixo[0] == u'm' || baixo[0] == u's')
        && repeticoes(baixo, 0, baixo[0]) == baixo.size()) {
        Token t;
        t.tipo = TipoToken::Decorrido;
        t.unidade = char(baixo[0].unicode());
        t.largura = int(baixo.size());
        s.tokens.push_back(t);
        s.decorrido = s.data = true;
        return;
    }
    // With no '-', everything after '$' is the symbol ("[$€]" gives "€"). With an empty symbol, as
    // in "[$-409]", only the language counts.
    if (dentro.startsWith(u'$')) { // [$R$-416]: the symbol before the '-', then the language
        const int traco = int(dentro.indexOf(u'-'));
        const QString simbolo = dentro.mid(1, traco < 0 ? -1 : traco - 1);
        if (!simbolo.isEmpty())
            literal(s, simbolo);
        if (traco >= 0) {
            bool ok = false;
            // The mask keeps the language part of a longer value: "[$-1010409]" gives 0x1010409 &
            // 0xFFFF = 0x0409, US English. A value that is not hex leaves the section as it was.
            const uint lcid = dentro.mid(traco + 1).toUInt(&ok, 16) & 0xFFFF;
            const QLocale idioma = ok ? localeDoLcid(lcid) : QLocale::c();
            if (idioma != QLocale::c())
                s.nomes = std::make_shared<const ContextoFormato>(idioma);
        }
        return;
    }
    // Two-character operators come before their one-character prefixes, so "<=5" is not read as
    // "<" followed by "=5". An operator followed by something other than a number sets no
    // condition.
    static const struct {
        const char *op;
        Comparacao c;
    } ops[] = {{"<=", Comparacao::MenorIgual}, {">=", Comparacao::MaiorIgual}, {"<>", Comparacao::Diferente},
               {"<", Comparacao::Menor},       {">", Comparacao::Maior},       {"=", Comparacao::Igual}};
    for (const auto &op : ops) {
        const QString o = QString::fromLatin1(op.op);
        if (dentro.startsWith(o)) {
            bool ok = false;
            const double v = dentro.mid(o.size()).trimmed().toDouble(&ok);
            if (ok) {
                s.comparacao = op.c;
                s.limite = v;
            }
            return;
        }
    }
    // Colours ([Red], [Color10]) and anything else change nothing in the text.
}

// One pass over the section's characters, with three flags carried between them: viuDecimal (a
// decimal point was taken), viuDigitoInteiro (a digit was seen before it) and depoisDeSegundo (the
// previous code was seconds). A date section then has its "m" tokens sorted into months and
// minutes. Any other section has each token placed in a zone.
SecaoFormato analisarSecao(const QString &c)
{
    SecaoFormato s;
    bool viuDecimal = false, viuDigitoInteiro = false, depoisDeSegundo = false;
    for (int i = 0; i < c.size();) {
        const QChar ch = c[i];
        const QChar baixo = ch.toLower();
        if (ch == u'"') {
            // An unclosed quote takes the rest of the section as literal text.
            const int fim = int(c.indexOf(u'"', i + 1));
            literal(s, c.mid(i + 1, fim < 0 ? -1 : fim - i - 1));
            i = fim < 0 ? int(c.size()) : fim + 1;
        } else if (ch == u'\\') {
            // A backslash at the very end adds nothing; i += 2 then ends the loop.
            if (i + 1 < c.size())
                literal(s, c.mid(i + 1, 1));
            i += 2;
        } else if (ch == u'_') {
            // "_x" reserves the width of x; here that is one space, and x itself is skipped.
            literal(s, QStringLiteral(" "));
            i += 2;
        } else if (ch == u'*') {
            i += 2; // fill character: no width to fill in a text
        } else if (ch == u'[') {
            const int fim = int(c.indexOf(u']', i + 1));
            // An unclosed '[' is printed as text, and nothing after it is analysed.
            if (fim < 0) {
                literal(s, c.mid(i));
                break;
            }
            colchetes(s, c.mid(i + 1, fim - i - 1));
            i = fim + 1;
        } else if (c.mid(i, 7).compare(u"general", Qt::CaseInsensitive) == 0) {
            token(s, TipoToken::Geral);
            s.temGeral = true;
            i += 7;
        } else if (c.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0
                   || c.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            // The character after 'a' tells the two forms apart: "a/p" takes 3 characters and
            // "AM/PM" takes 5.
            const int n = c[i + 1] == u'/' ? 3 : 5;
            Token t;
            t.tipo = TipoToken::AmPm;
            t.texto = c.mid(i, n);
            s.tokens.push_back(t);
            s.ampm = s.data = true;
            i += n;
        } else if (ehDigito(ch) && !(s.data && ch == u'0')) {
            Token t;
            t.tipo = TipoToken::Digito;
            t.digito = ch;
            s.tokens.push_back(t);
            s.temDigitos = true;
            if (!viuDecimal)
                viuDigitoInteiro = true;
            ++i;
        } else if (ch == u'.' && depoisDeSegundo && i + 1 < c.size() && c[i + 1] == u'0') {
            const int n = std::min(repeticoes(c, i + 1, u'0'), 9);
            token(s, TipoToken::FracaoSegundo, n);
            s.casasSegundo = std::max(s.casasSegundo, n);
            i += 1 + repeticoes(c, i + 1, u'0');
        } else if (ch == u'.' && !viuDecimal && !s.data) {
            token(s, TipoToken::Decimal);
            viuDecimal = true;
            ++i;
        } else if (ch == u',' && viuDigitoInteiro) {
            const bool entreDigitos = i + 1 < c.size() && ehDigito(c[i + 1]);
            if (entreDigitos && !viuDecimal)
                s.agrupar = true;
            else if (!entreDigitos)
                ++s.milhares;
            ++i;
        } else if (baixo == u'e' && i + 1 < c.size() && (c[i + 1] == u'+' || c[i + 1] == u'-') && s.temDigitos) {
            Token t;
            t.tipo = TipoToken::Expoente;
            t.sinalSempre = c[i + 1] == u'+';
            s.tokens.push_back(t);
            s.cientifico = true;
            i += 2;
        } else if (ch == u'/' && s.temDigitos && !s.data) {
            Token t;
            t.tipo = TipoToken::Barra;
            int n = 0;
            while (i + 1 + n < c.size() && c[i + 1 + n].isDigit() && !(n == 0 && c[i + 1] == u'0'))
                ++n;
            if (n > 0) {
                t.texto = c.mid(i + 1, n);
                t.largura = n;
            }
            s.tokens.push_back(t);
            s.fracao = true;
            i += 1 + n;
        } else if (ch == u'%') {
            // Each '%' is printed, and also counted for scaling in numero().
            ++s.porcentos;
            literal(s, QStringLiteral("%"));
            ++i;
        } else if (ch == u'@') {
            token(s, TipoToken::Texto);
            s.temTexto = true;
            ++i;
        } else if (baixo == u'y' || baixo == u'e' || baixo == u'd' || baixo == u'h' || baixo == u's' || baixo == u'm') {
            const int n = repeticoes(c, i, baixo);
            s.data = true;
            depoisDeSegundo = false;
            if (baixo == u'y' || baixo == u'e')
                token(s, TipoToken::Ano, n <= 2 && baixo == u'y' ? 2 : (baixo == u'e' ? 2 : 4));
            else if (baixo == u'd')
                token(s, n >= 3 ? TipoToken::DiaNome : TipoToken::Dia, std::min(n, 4));
            else if (baixo == u'h')
                token(s, TipoToken::Hora, std::min(n, 2));
            else if (baixo == u's') {
                token(s, TipoToken::Segundo, std::min(n, 2));
                depoisDeSegundo = true;
            } else
                token(s, n >= 3 ? TipoToken::MesNome : TipoToken::Mes, std::min(n, 5));
            i += n;
            // continue skips the reset below, so the flag just set by 's' survives until the next
            // character.
            continue;
        } else {
            if (ch.isLetter())
                s.invalida = true; // a letter outside quotes that is no code
            literal(s, QString(ch));
            ++i;
        }
        depoisDeSegundo = false; // only date letters keep going (they continue above)
    }

    if (s.data) {
        // "m" is a minute right after an hour or right before a second.
        for (std::size_t i = 0; i < s.tokens.size(); ++i) {
            Token &t = s.tokens[i];
            if (t.tipo != TipoToken::Mes)
                continue;
            auto vizinho = [&](int passo) -> TipoToken {
                for (long j = long(i) + passo; j >= 0 && j < long(s.tokens.size()); j += passo) {
                    const TipoToken v = s.tokens[std::size_t(j)].tipo;
                    if (v != TipoToken::Literal)
                        return v;
                }
                return TipoToken::Literal;
            };
            const TipoToken antes = vizinho(-1), depois = vizinho(1);
            if (antes == TipoToken::Hora || (antes == TipoToken::Decorrido) || depois == TipoToken::Segundo
                || (depois == TipoToken::Decorrido))
                t.tipo = TipoToken::Minuto;
        }
        // Digit placeholders make no sense among date tokens: print them.
        for (Token &t : s.tokens)
            if (t.tipo == TipoToken::Digito || t.tipo == TipoToken::Decimal) {
                t.texto = t.tipo == TipoToken::Digito ? QString(t.digito) : QStringLiteral(".");
                t.tipo = TipoToken::Literal;
            }
        s.temDigitos = false;
        return s;
    }

    // Zones of the digit placeholders.
    if (s.fracao) {
        // s.fracao means a slash token exists, so this search stops. The numerator is the run of
        // digit tokens just before the slash; everything earlier is the integer part.
        std::size_t barra = 0;
        while (s.tokens[barra].tipo != TipoToken::Barra)
            ++barra;
        std::size_t inicioNumerador = barra;
        while (inicioNumerador > 0 && s.tokens[inicioNumerador - 1].tipo == TipoToken::Digito)
            --inicioNumerador;
        bool inteiroVisto = false;
        for (std::size_t i = 0; i < s.tokens.size(); ++i) {
            Token &t = s.tokens[i];
            // For "# ?/?": '#' and the space are Inteiro, the first '?' is Numerador and the last
            // is Denominador. The slash token itself gets no zone here. Non-digit tokens after the
            // slash count as integer-part text.
            if (i < inicioNumerador) {
                if (t.tipo == TipoToken::Digito)
                    inteiroVisto = true;
                t.zona = Zona::Inteiro;
            } else if (i < barra) {
                t.zona = Zona::Numerador;
            } else if (i > barra) {
                t.zona = t.tipo == TipoToken::Digito ? Zona::Denominador : Zona::Inteiro;
            }
        }
        // Literals between the integer digits and the numerator belong to the fraction.
        if (inteiroVisto)
            for (std::size_t i = inicioNumerador; i-- > 0 && s.tokens[i].tipo == TipoToken::Literal;)
                s.tokens[i].zona = Zona::Separador;
    } else {
        // The zone switches at the decimal point and again at the exponent. Only digits in the
        // decimal zone count as decimal places: "0.00E+00" has 2.
        Zona zona = Zona::Inteiro;
        for (Token &t : s.tokens) {
            if (t.tipo == TipoToken::Decimal)
                zona = Zona::Decimais;
            else if (t.tipo == TipoToken::Expoente)
                zona = Zona::Expoente;
            t.zona = zona;
            if (zona == Zona::Decimais && t.tipo == TipoToken::Digito)
                ++s.casasDecimais;
        }
    }
    return s;
}

// Splits on ';' outside quotes. An escaped pair is copied whole, so "\;" stays inside the section
// and analisarSecao still sees the escape. There is always at least one section (an empty code
// gives one empty section), and at most four are kept.
std::vector<SecaoFormato> analisar(const QString &codigo)
{
    std::vector<SecaoFormato> secoes;
    QString atual;
    bool aspas = false;
    for (int i = 0; i < codigo.size(); ++i) {
        const QChar ch = codigo[i];
        if (ch == u'"')
            aspas = !aspas;
        if (!aspas && ch == u'\\' && i + 1 < codigo.size()) {
            atual += ch;
            atual += codigo[++i];
            continue;
        }
        if (!aspas && ch == u';') {
            secoes.push_back(analisarSecao(atual));
            atual.clear();
            continue;
        }
        atual += ch;
    }
    secoes.push_back(analisarSecao(atual));
    if (secoes.size() > 4)
        secoes.resize(4);
    return secoes;
}

} // namespace

// The last return is reached only by a value outside the listed comparisons.
bool SecaoFormato::aceita(double v) const
{
    switch (comparacao) {
    case Comparacao::Nenhuma:
        return true;
    case Comparacao::Menor:
        return v < limite;
    case Comparacao::MenorIgual:
        return v <= limite;
    case Comparacao::Maior:
        return v > limite;
    case Comparacao::MaiorIgual:
        return v >= limite;
    case Comparacao::Igual:
        return v == limite;
    case Comparacao::Diferente:
        return v != limite;
    }
    return true;
}

// Months are stored January first. Days are stored Sunday first (index 0) because Qt numbers
// Monday 1 to Sunday 7. The true/false words follow the language only, defaulting to English.
ContextoFormato::ContextoFormato(const QLocale &locale, bool d1904)
    : decimal(locale.decimalPoint()), grupo(locale.groupSeparator()), datas1904(d1904)
{
    for (int m = 1; m <= 12; ++m) {
        meses << locale.monthName(m, QLocale::LongFormat);
        mesesAbreviados << semPonto(locale.monthName(m, QLocale::ShortFormat));
    }
    for (int d = 0; d < 7; ++d) {
        const int qt = d == 0 ? 7 : d; // Qt counts from Monday = 1
        dias << locale.dayName(qt, QLocale::LongFormat);
        diasAbreviados << semPonto(locale.dayName(qt, QLocale::ShortFormat));
    }
    if (locale.language() == QLocale::Portuguese) {
        verdadeiro = QStringLiteral("VERDADEIRO");
        falso = QStringLiteral("FALSO");
    } else if (locale.language() == QLocale::Spanish) {
        verdadeiro = QStringLiteral("VERDADERO");
        falso = QStringLiteral("FALSO");
    } else {
        verdadeiro = QStringLiteral("TRUE");
        falso = QStringLiteral("FALSE");
    }
}

// Spreadsheets write format codes of up to 255 characters; a much longer one is damage,
// and would cost its length on every cell.
constexpr qsizetype kMaxCodigo = 1024;

// An empty code, or one longer than kMaxCodigo, is parsed as General.
FormatoNumero::FormatoNumero(const QString &codigo)
    : secoes_(analisar(codigo.isEmpty() || codigo.size() > kMaxCodigo ? QStringLiteral("General") : codigo))
{
    for (const SecaoFormato &s : secoes_)
        if (s.invalida) {
            secoes_ = analisar(QStringLiteral("General"));
            break;
        }
    // The boolean format as written by LibreOffice: the words of the locale.
    logico_ = codigo.compare(u"\"TRUE\";\"TRUE\";\"FALSE\"", Qt::CaseInsensitive) == 0;
    // With four sections the fourth is the text section even without '@'. Otherwise it is the
    // first section holding '@', and -1 means text is shown unchanged.
    if (secoes_.size() == 4)
        secaoTexto_ = 3;
    else
        for (std::size_t i = 0; i < secoes_.size() && secaoTexto_ < 0; ++i)
            if (secoes_[i].temTexto)
                secaoTexto_ = int(i);
}
FormatoNumero::~FormatoNumero() = default;
FormatoNumero::FormatoNumero(FormatoNumero &&) noexcept = default;
FormatoNumero &FormatoNumero::operator=(FormatoNumero &&) noexcept = default;

// Only a single section that is empty or holds "General" alone; "General;-General" is not general.
bool FormatoNumero::geral() const
{
    return secoes_.size() == 1 && (secoes_[0].tokens.empty() || (secoes_[0].tokens.size() == 1 && secoes_[0].temGeral));
}

// Whether a value is a date is judged by the first section alone.
bool FormatoNumero::data() const { return secoes_[0].data; }

// Non-finite values print "#NUM!".
QString FormatoNumero::numero(double v, const ContextoFormato &c) const
{
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    if (logico_)
        return v != 0 ? c.verdadeiro : c.falso;
    // Sections for numbers: a text-only section (one holding '@') never shows a number.
    std::vector<const SecaoFormato *> numericas;
    // The first section always stays, so numericas[0] exists because analisar never returns an
    // empty list. Of the second and third, a section that is only text is skipped.
    for (std::size_t i = 0; i < secoes_.size() && i < 3; ++i)
        if (!(secoes_[i].temTexto && !secoes_[i].temDigitos && !secoes_[i].data) || i == 0)
            numericas.push_back(&secoes_[i]);
    const SecaoFormato *s = numericas[0];
    bool primeira = true;
    const bool condicional = numericas[0]->comparacao != Comparacao::Nenhuma
                             || (numericas.size() > 1 && numericas[1]->comparacao != Comparacao::Nenhuma);
    // With a condition, the first of the first two sections that accepts v is used, then the third
    // if there is one; with neither, v is shown as General.
    if (condicional) {
        if (numericas[0]->aceita(v)) {
            s = numericas[0];
        } else if (numericas.size() > 1 && numericas[1]->aceita(v)) {
            s = numericas[1];
            primeira = false;
        } else if (numericas.size() > 2) {
            s = numericas[2];
            primeira = false;
        } else if (numericas.size() > 1 && numericas[1]->comparacao != Comparacao::Nenhuma) {
            return numeroGeral(v, c.decimal);
        } else {
            return numeroGeral(v, c.decimal);
        }
    } else if (v < 0 && numericas.size() > 1) {
        s = numericas[1];
        primeira = false;
    } else if (v == 0 && numericas.size() > 2) {
        s = numericas[2];
        primeira = false;
    }
    if (s->temTexto && !s->temDigitos && !s->data && !s->temGeral)
        return numeroGeral(v, c.decimal); // "@" alone
    if (s->data)
        return aplicarData(*s, v, c);
    // Only the first section adds the minus sign. Another section chosen for a negative value
    // shows its own sign in its literals, and gets the absolute value.
    const bool negativo = v < 0 && primeira;
    double a = std::fabs(v);
    // "0%" turns 0.25 into 25. Each scaling comma divides by 1000, so "0.0,," turns 2500000 into
    // 2.5.
    if (s->porcentos > 0) // "%%" still scales once
        a *= 100;
    for (int i = 0; i < s->milhares; ++i)
        a /= 1000;
    return aplicarNumero(*s, a, negativo, c);
}

QString FormatoNumero::texto(const QString &valor) const
{
    // Only '@' and the literals of the text section are output: with "\"Nome: \"@", "abc" becomes
    // "Nome: abc".
    if (secaoTexto_ < 0)
        return valor;
    QString r;
    for (const Token &t : secoes_[std::size_t(secaoTexto_)].tokens) {
        if (t.tipo == TipoToken::Texto)
            r += valor;
        else if (t.tipo == TipoToken::Literal)
            r += t.texto;
    }
    return r;
}

// Built-in codes by format index; an index not listed returns an empty code, which FormatoNumero
// parses as General.
QString codigoFormatoEmbutido(int indice, const QLocale &locale)
{
    switch (indice) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    case 14: {
        // The locale's short date, with a four-digit year.
        QString q = locale.dateFormat(QLocale::ShortFormat);
        QString r;
        for (int i = 0; i < q.size();) {
            const QChar ch = q[i];
            int n = 1;
            while (i + n < q.size() && q[i + n] == ch)
                ++n;
            if (ch == u'y')
                r += QStringLiteral("yyyy");
            else if (ch == u'M' || ch == u'd')
                r += QString(n, ch.toLower());
            else if (ch == u'\'')
                ;
            else
                r += QString(n, ch);
            i += n;
        }
        return r.isEmpty() ? QStringLiteral("dd/mm/yyyy") : r;
    }
    case 15:
        return QStringLiteral("d\" de \"mmm\" de \"yy");
    case 16:
        return QStringLiteral("dd/mmm");
    case 17:
        return QStringLiteral("mm/yy");
    case 18:
        return QStringLiteral("hh:mm AM/PM");
    case 19:
        return QStringLiteral("hh:mm:ss AM/PM");
    case 20:
        return QStringLiteral("hh:mm");
    case 21:
        return QStringLiteral("hh:mm:ss");
    case 22:
        return QStringLiteral("dd/mm/yy hh:mm");
    case 37:
        return QStringLiteral("#,##0;-#,##0");
    case 38:
        return QStringLiteral("#,##0;[Red]-#,##0");
    case 39:
        return QStringLiteral("#,##0.00;-#,##0.00");
    case 40:
        return QStringLiteral("#,##0.00;[Red]-#,##0.00");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return {}; // General; also the currency formats 5-8 and 41-44 when not defined
    }
}

FormatadorNumeros::FormatadorNumeros(const QLocale &locale, bool datas1904)
    : locale_(locale), contexto_(locale, datas1904)
{
}

void FormatadorNumeros::definir(int indice, const QString &codigo)
{
    // Dropping the cached parse makes the next formato() for this index analyse the new code. A
    // reference taken earlier for this index must not be used after this.
    codigos_[indice] = codigo;
    analisados_.erase(indice);
}

namespace {

// A date pattern of QLocale ("dddd, d 'de' MMMM 'de' yyyy") as a format code.
QString codigoDePadraoQt(const QString &q)
{
    // Quoted Qt text becomes a double-quoted literal, and 'M' becomes the month letter 'm'.
    // Letters other than 'd', 'y' and 'M' are quoted, so they print as themselves. "d 'de' MMMM"
    // becomes d "de" mmmm. An unclosed quote takes the rest.
    QString r;
    for (int i = 0; i < q.size(); ++i) {
        const QChar ch = q[i];
        if (ch == u'\'') {
            const int fim = int(q.indexOf(u'\'', i + 1));
            r += u'"' + q.mid(i + 1, fim < 0 ? -1 : fim - i - 1) + u'"';
            i = fim < 0 ? int(q.size()) : fim;
        } else if (ch == u'M') {
            r += u'm';
        } else if (ch == u'd' || ch == u'y' || !ch.isLetter()) {
            r += ch;
        } else {
            r += u'"' + QString(ch) + u'"';
        }
    }
    return r;
}

// "[$-F800]" asks for the system's long date and "[$-F400]" for its time: those of the locale.
QString comFormatosDoSistema(const QString &codigo, const QLocale &locale)
{
    // Either marker replaces the whole code, and the long date wins when both are present. A short
    // time format containing 'a' (an AM/PM marker) gives the 12-hour form.
    const bool data = codigo.contains(u"[$-F800]", Qt::CaseInsensitive);
    const bool hora = codigo.contains(u"[$-F400]", Qt::CaseInsensitive);
    if (data)
        return codigoDePadraoQt(locale.dateFormat(QLocale::LongFormat));
    if (hora) {
        const QString curta = locale.timeFormat(QLocale::ShortFormat);
        return curta.contains(u'a', Qt::CaseInsensitive) ? QStringLiteral("h:mm:ss AM/PM") : QStringLiteral("hh:mm:ss");
    }
    return codigo;
}

} // namespace

const FormatoNumero &FormatadorNumeros::formato(int indice)
{
    // Each index is parsed once. Parses are held through unique_ptr, so a returned reference stays
    // valid as other indices are added.
    auto it = analisados_.find(indice);
    if (it != analisados_.end())
        return *it->second;
    auto c = codigos_.find(indice);
    // Only codes given through definir go through the system-format markers; the built-in codes
    // are used as written.
    const QString codigo =
        c != codigos_.end() ? comFormatosDoSistema(c->second, locale_) : codigoFormatoEmbutido(indice, locale_);
    auto novo = std::make_unique<FormatoNumero>(codigo);
    return *analisados_.emplace(indice, std::move(novo)).first->second;
}

QString FormatadorNumeros::booleano(bool valor, int indice)
{
    const FormatoNumero &f = formato(indice);
    // A General format shows the locale's words. Any other format shows 1 or 0 through numero(),
    // where the LibreOffice boolean code prints the words again.
    if (f.geral())
        return valor ? contexto_.verdadeiro : contexto_.falso;
    return f.numero(valor ? 1 : 0, contexto_);
}

} // namespace xls
