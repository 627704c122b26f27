/*
 * Turns a number mask into a table of steps once, then writes values with it. The constructor
 * takes the picture between the first character and ']' and reads an optional '/' or '*' operand.
 * analisarSecoes cuts the picture into up to three ';' sections of literal text, digit positions
 * and exponents, and keeps every literal in the shared textos_. aplicar reads the value's digits,
 * applies the sign and the scale, and picks a section by sign. escrever then rounds the number and
 * walks the section's steps, with an Escrita placing each digit and separator.
 */
#include "layout/mascara_numero.h"

#include "layout/decimal_estendido.h"
#include "layout/erro_formatacao.h"
#include "layout/mascara_formatacao.h"
#include "layout/texto_citado.h"
#include "layout/texto_mascara.h"

#include <cmath>

namespace {

// A picture longer than this is still analysed, but it makes aplicar throw for every value that
// has digits.
constexpr qsizetype kMaximoPicture = 224;

// The same message serves for an operand that is no number and for a value with no digits, which
// gets an empty text.
QString valorInvalido(QStringView texto)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(texto);
}

// Where digits go while a section is written: the place of the next digit counted from
// the decimal point (1 the units, 0 the first decimal), and how many of the number's
// integer digits are still owed to the picture (positive) or missing from it (negative).
struct Escrita {
    const DecimalCurto &d;
    TextoSaida &saida;
    QChar decimal, milhar;
    bool agrupar;
    // Places counted as lugar is. A missing leading digit at a place at or below primeiroZero
    // prints as '0', and a missing decimal at a place at or below ultimoZero is skipped.
    int primeiroZero, ultimoZero;
    // proximo is the index of the next digit of d still to write.
    int lugar = 0, diferenca = 0, proximo = 0;

    void algarismo(char c)
    {
        // The decimal separator goes out only with the first decimal digit, so a picture whose
        // decimals are all skipped shows none; e.g. '0.##' writes 1 as '1'.
        if (lugar == 0) {
            saida.acrescentar(decimal);
            saida.acrescentar(QLatin1Char(c));
        } else {
            saida.acrescentar(QLatin1Char(c));
            // A thousands separator follows the digits at places 4, 7, 10 and so on; e.g. 1234567
            // is written '1,234,567'.
            if (agrupar && lugar > 2 && (lugar - 1) % 3 == 0)
                saida.acrescentar(milhar);
        }
        --lugar;
    }
    void proximoAlgarismo()
    {
        // When the digits of d run out, integer places still print '0', since ultimoZero is never
        // positive; decimal places past the last '0' are skipped.
        if (proximo < d.n)
            algarismo(d.digitos[proximo++]);
        else if (lugar <= ultimoZero)
            --lugar; // a "#" past the last digit of the decimals
        else
            algarismo('0');
    }
    void posicao()
    {
        // The picture has more integer positions than the number has integer digits. Each extra
        // position prints '0' inside the picture's zeros, else nothing; e.g. 5 with '000' starts
        // with diferenca -2 and lugar 3, and writes '0', '0', '5'.
        if (diferenca < 0) {
            ++diferenca;
            if (lugar <= primeiroZero)
                algarismo('0');
            else
                --lugar;
            return;
        }
        for (; diferenca > 0; --diferenca)
            proximoAlgarismo(); // integer digits the picture has no position for
        proximoAlgarismo();
    }
};

// Whether a value stands for a negative number, as systems write one: a minus sign before
// its digits or after them (blanks around not counted), or parentheses around it.
bool escritoNegativo(QStringView valor)
{
    const QStringView v = valor.trimmed();
    if (v.isEmpty())
        return false;
    // '-', '5-' and '(5)' all count as negative, while '(5' does not.
    return v.front() == u'-' || v.back() == u'-' || (v.front() == u'(' && v.back() == u')');
}

} // namespace

MascaraNumero::MascaraNumero(QStringView mascara, const ConfiguracoesFormato &cfg)
    : separadorDecimal_(cfg.separadorDecimal), separadorMilhar_(cfg.separadorMilhar)
{
    // [picture]operator operand; the first character is skipped whatever it is.
    const qsizetype fecha = mascara.indexOf(u']');
    // With no ']', or with ']' at index 0 or 1, the picture is empty, and aplicar then writes
    // every value in the general form.
    const QStringView picture = fecha > 1 ? mascara.sliced(1, fecha - 1) : QStringView();
    longaDemais_ = picture.size() > kMaximoPicture;
    analisarSecoes(picture);

    const QChar operador = fecha + 1 < mascara.size() ? mascara[fecha + 1] : QChar();
    const QStringView operando = fecha + 2 < mascara.size() ? mascara.sliced(fecha + 2) : QStringView();
    // Any other character after ']', or an empty operand, leaves values unscaled.
    if ((operador == u'/' || operador == u'*') && !operando.isEmpty()) {
        escala_ = operador == u'/' ? Escala::Divide : Escala::Multiplica;
        // The operand is read with the configured decimal separator. A failure is kept, and
        // aplicar throws it for each value instead of the constructor throwing.
        if (!LerNumeroDecimal(operando, cfg.separadorDecimal, operando_))
            erroOperando_ = valorInvalido(operando);
        else if (escala_ == Escala::Divide && operando_ == 0)
            erroOperando_ = QStringLiteral("Division by zero");
    }
}

// The operand's failure comes before the picture's length, the same order in which aplicar throws
// them.
QString MascaraNumero::falhaPropria() const
{
    if (!erroOperando_.isEmpty())
        return erroOperando_;
    return longaDemais_ ? QStringLiteral("Format string too long") : QString();
}

void MascaraNumero::analisarSecoes(QStringView picture)
{
    // s is the section being filled. primeiroZero holds the index of its first '0' position, and
    // ultimoZero the count of positions up to and including its last '0'.
    int s = 0;
    int primeiroZero = -1, ultimoZero = 0;
    const auto fecharSecao = [&] {
        Secao &secao = secoes_[s];
        // With no '.', every position is an integer one.
        if (secao.indiceDecimal < 0)
            secao.indiceDecimal = secao.posicoes;
        // E.g. '#,##0.00': the first '0' is at position 3, the decimal index is 4 and the last '0'
        // ends position 6, giving primeiroZero 1 and ultimoZero -2.
        secao.primeiroZero = primeiroZero < 0 ? 0 : qMax(0, secao.indiceDecimal - primeiroZero);
        secao.ultimoZero = qMin(0, secao.indiceDecimal - ultimoZero);
        primeiroZero = -1;
        ultimoZero = 0;
    };
    const auto texto = [&](QStringView t) {
        Secao &secao = secoes_[s];
        // Consecutive literals become one step only while that step's text is still the tail of
        // textos_; an exponent letter appended in between starts a new step.
        if (!secao.etapas.empty() && secao.etapas.back().tipo == Etapa::Texto
            && secao.etapas.back().inicio + secao.etapas.back().tamanho == uint32_t(textos_.size()))
            secao.etapas.back().tamanho += uint32_t(t.size());
        else
            secao.etapas.push_back({Etapa::Texto, false, 0, uint32_t(textos_.size()), uint32_t(t.size())});
        textos_ += t;
    };
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i++];
        Secao &secao = secoes_[s];
        if (c == u';') {
            fecharSecao();
            // Everything after the third ';' is ignored.
            if (++s == 3)
                return;
            continue;
        }
        // Any character but ';' makes the section present, even a lone literal.
        secao.presente = true;
        switch (c.unicode()) {
        case u'0':
            if (primeiroZero < 0)
                primeiroZero = secao.posicoes;
            ultimoZero = ++secao.posicoes;
            secao.etapas.push_back({Etapa::Posicao});
            break;
        case u'#':
            ++secao.posicoes;
            secao.etapas.push_back({Etapa::Posicao});
            break;
        case u'.':
            // Only the first '.' counts; later ones are dropped and not written.
            if (secao.indiceDecimal < 0)
                secao.indiceDecimal = secao.posicoes;
            break;
        case u',':
            // ',' takes no position and switches grouping on wherever it stands.
            secao.milhar = true;
            break;
        case u'E':
        case u'e':
            // The letter goes into textos_ for the step to write. Up to four '0' after the sign
            // set the exponent's least digits and are not digit positions; e.g. 'E+00' gives
            // minimo 2.
            if (i < picture.size() && (picture[i] == u'+' || picture[i] == u'-')) {
                Etapa e{Etapa::Expoente, picture[i] == u'+', 0, uint32_t(textos_.size()), 1};
                textos_ += c;
                for (++i; e.minimo < 4 && i < picture.size() && picture[i] == u'0'; ++i)
                    ++e.minimo;
                secao.cientifica = true;
                secao.etapas.push_back(e);
            } else {
                // An 'E' without a sign right after it is a literal.
                texto(picture.sliced(i - 1, 1));
            }
            break;
        case u'\'':
        case u'"':
            // TextoCitado moves i past the closing quote, and the quoted text is written as it is,
            // even '0' or '#'.
            texto(TextoCitado(picture, i));
            break;
        default:
            texto(picture.sliced(i - 1, 1));
            break;
        }
    }
    // The last section is closed here, since no ';' follows it.
    fecharSecao();
}

void MascaraNumero::aplicar(QStringView valor, TextoSaida &saida) const
{
    // The digits of the value, read without building a text for them in the usual case.
    unsigned long long inteiro = 0;
    // Every non-digit is skipped, separators included, and leading zeros are not counted; e.g.
    // '-1.234,50' reads as 123450. Only the first 19 significant digits fit in the integer.
    int significativos = 0;
    bool algum = false;
    for (QChar c : valor) {
        if (c < u'0' || c > u'9')
            continue;
        algum = true;
        if (significativos == 0 && c == u'0')
            continue;
        if (++significativos <= 19)
            inteiro = inteiro * 10 + (c.unicode() - u'0');
    }
    if (!algum)
        throw ErroFormatacao(valorInvalido(QStringView()));
    long double x = inteiro;
    // Past 19 digits the integer is incomplete, so the digits are read again as a long double.
    if (significativos > 19) {
        const QString algarismos = SomenteNumeros(valor);
        if (!LerNumeroDecimal(algarismos, u'.', x)) // too large for any number
            throw ErroFormatacao(valorInvalido(algarismos));
    }
    // This is checked after the value was read, so a value without digits reports its own failure
    // first.
    if (!erroOperando_.isEmpty())
        throw ErroFormatacao(erroOperando_);
    // The sign goes on before the section is chosen; zero is never negative.
    if (x != 0 && escritoNegativo(valor))
        x = -x;
    if (escala_ == Escala::Divide)
        x /= operando_;
    else if (escala_ == Escala::Multiplica)
        x *= operando_;
    // Scaling can leave the long double range, e.g. a large value divided by a tiny operand.
    if (std::isinf(x))
        throw ErroFormatacao(QStringLiteral("Floating point overflow"));
    if (longaDemais_)
        throw ErroFormatacao(falhaPropria());

    // Positive numbers, negative ones, zero; an empty section falls back to the first.
    const int indice = x > 0 ? 0 : x < 0 ? 1 : 2;
    // With no section for negatives, a negative value uses the first section, which then prints
    // the minus sign.
    const Secao &secao = secoes_[indice].presente ? secoes_[indice] : secoes_[0];
    DecimalCurto d;
    ParaDecimal(x, d);
    // An empty first section, or a number with more than 18 integer digits, is written in the
    // general form.
    if (!secao.presente || d.expoente > 18) {
        EscreverFormaGeral(x, separadorDecimal_, saida);
        return;
    }
    escrever(secao, &secao == &secoes_[0], d, saida);
}

void MascaraNumero::escrever(const Secao &secao, bool primeira, DecimalCurto &d, TextoSaida &saida) const
{
    // Digits kept: one per position when scientific, otherwise the integer digits plus the
    // picture's decimal positions. E.g. 1234.567 with '#,##0.00' keeps 4 + 6 - 4 = 6 digits,
    // 123457, written '1,234.57'.
    ArredondarDecimal(d, secao.cientifica ? secao.posicoes : d.expoente + secao.posicoes - secao.indiceDecimal);
    // Only the first section shows the sign; no sign for what rounds to zero.
    if (primeira && d.negativo && d.n > 0)
        saida.acrescentar(u'-');
    Escrita escrita{d, saida, separadorDecimal_, separadorMilhar_, secao.milhar, secao.primeiroZero, secao.ultimoZero};
    int expoente = 0;
    if (secao.cientifica) {
        // The picture's integer positions take the leading digits and the exponent makes up the
        // rest. E.g. 12345 with '0.00E+00' keeps 123 with exponent 5 - 1 = 4, written '1.23E+04'.
        escrita.lugar = secao.indiceDecimal;
        expoente = d.n > 0 ? d.expoente - secao.indiceDecimal : 0;
    } else {
        // A positive diferenca means more integer digits than integer positions, all written at
        // the first position, so writing starts at the number's first place; otherwise it starts
        // at the picture's first place.
        escrita.diferenca = d.expoente - secao.indiceDecimal;
        escrita.lugar = escrita.diferenca > 0 ? d.expoente : secao.indiceDecimal;
    }
    const QChar *textos = textos_.constData();
    for (const Etapa &e : secao.etapas) {
        switch (e.tipo) {
        case Etapa::Texto:
            saida.acrescentar(QStringView(textos + e.inicio, e.tamanho));
            break;
        case Etapa::Posicao:
            escrita.posicao();
            break;
        case Etapa::Expoente:
            // The letter as the picture wrote it, then the sign and at least minimo digits.
            saida.acrescentar(textos[e.inicio]);
            if (expoente < 0)
                saida.acrescentar(u'-');
            else if (e.sinalMais)
                saida.acrescentar(u'+');
            saida.acrescentarNumero(unsigned(expoente < 0 ? -expoente : expoente), e.minimo);
            break;
        }
    }
}
