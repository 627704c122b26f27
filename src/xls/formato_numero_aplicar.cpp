// Applying an analysed section to a number: digits, fractions, scientific notation and
// the General format.

#include "xls/formato_numero_secao.h"

#include <cmath>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

namespace xls {

namespace {

// A non-negative value as decimal digits: 0.d1d2d3... x 10^expoente, no leading or
// trailing zeros in d (empty for zero).
struct Digitos {
    // Only significant digits are kept: 123.45 is d "12345" with expoente 3, and 0.05 is d "5"
    // with expoente -1.
    std::string d;
    int expoente = 0;
};

// Strips trailing zeros so that equal values share one form. When no digits are left, the exponent
// resets to 0, which is the form of zero.
void aparar(Digitos &x)
{
    while (!x.d.empty() && x.d.back() == '0')
        x.d.pop_back();
    if (x.d.empty())
        x.expoente = 0;
}

// The value with `significativos` significant digits, rounded half away from zero.
Digitos digitos(double v, int significativos = 15)
{
    Digitos x;
    // The sign is dropped here, so callers carry negativo separately. Zero, infinities and NaN all
    // give the empty zero form.
    v = std::fabs(v);
    if (v == 0 || !std::isfinite(v))
        return x;
    char buf[64];
    // With precision significativos-1, to_chars writes one digit, a point, the remaining digits,
    // then e and the exponent, as in "1.2345e+02" for 123.45.
    const auto fim = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significativos - 1).ptr;
    const char *e = std::find(buf, fim, 'e');
    x.d += buf[0];
    // Skips the point at buf[1]. With one significant digit there is no point and e sits at
    // buf[1], so the loop adds nothing.
    for (const char *p = buf + 2; p < e; ++p)
        x.d += *p;
    int expoente = 0;
    // from_chars does not accept a leading '+', so it is skipped. The +1 turns d.ddd x 10^n into
    // 0.dddd x 10^(n+1).
    std::from_chars(e + (e[1] == '+' ? 2 : 1), fim, expoente);
    x.expoente = expoente + 1;
    aparar(x);
    return x;
}

// Rounds to `casas` decimal places.
Digitos arredondar(Digitos x, int casas)
{
    // manter is how many digits of d lie before the cut. Example: 123.45 to 1 place keeps 4
    // digits; the fifth is '5', so d becomes "1235", which is 123.5.
    const long manter = long(x.expoente) + casas;
    if (manter >= long(x.d.size()))
        return x;
    // Here the value lies more than one place below the cut, so 0.0004 to 2 places becomes zero.
    // When manter is 0, only the first digit decides, so 0.006 becomes 0.01.
    if (manter < 0)
        return {};
    const bool sobe = x.d[std::size_t(manter)] >= '5';
    x.d.resize(std::size_t(manter));
    // The carry runs left through nines. 9.99 to 1 place turns "99" into "00", then gains a
    // leading 1 and one more power of ten, giving 10.
    if (sobe) {
        long i = manter - 1;
        while (i >= 0 && x.d[std::size_t(i)] == '9')
            x.d[std::size_t(i--)] = '0';
        if (i < 0) {
            x.d.insert(x.d.begin(), '1');
            ++x.expoente;
        } else {
            ++x.d[std::size_t(i)];
        }
    }
    aparar(x);
    return x;
}

// Returns the digits before the point, with zeros filling places d does not reach: d "12" with
// expoente 4 gives "1200". The result is empty below 1, zero included.
std::string inteiros(const Digitos &x)
{
    if (x.expoente <= 0 || x.d.empty())
        return {};
    std::string r = x.d.substr(0, std::size_t(std::min<long>(x.expoente, long(x.d.size()))));
    r.append(std::size_t(std::max<long>(0, long(x.expoente) - long(x.d.size()))), '0');
    return r;
}

// Returns the first casas digits after the point, padding with zeros: 0.05 to 3 places gives
// "050".
std::string decimais(const Digitos &x, int casas)
{
    std::string r;
    for (int j = 0; j < casas; ++j) {
        const long i = long(x.expoente) + j;
        r += (i >= 0 && i < long(x.d.size())) ? x.d[std::size_t(i)] : '0';
    }
    return r;
}

// The text of a placeholder that has no digit: '0' shows a zero, '?' a space and '#' nothing.
QString preenchimento(QChar marcador)
{
    if (marcador == u'0')
        return QStringLiteral("0");
    if (marcador == u'?')
        return QStringLiteral(" ");
    return {};
}

// What each digit placeholder of zona shows for the digits ds, right-aligned: the first
// placeholder also takes the digits that do not fit.
std::vector<QString> distribuirDireita(const SecaoFormato &s, Zona zona, const std::string &ds)
{
    std::vector<QChar> marcadores;
    for (const Token &t : s.tokens)
        if (t.tipo == TipoToken::Digito && t.zona == zona)
            marcadores.push_back(t.digito);
    // sobra counts the digits beyond the placeholders and is negative when placeholders outnumber
    // digits. "12345" on three placeholders gives "123", "4", "5"; "7" on "#00" gives "", "0",
    // "7".
    const long n = long(marcadores.size()), sobra = long(ds.size()) - n;
    std::vector<QString> saida(marcadores.size());
    for (long k = 0; k < n; ++k) {
        const long i = sobra + k;
        if (k == 0 && sobra > 0)
            saida[0] = QString::fromLatin1(ds.data(), sobra + 1);
        else if (i >= 0)
            saida[std::size_t(k)] = QChar(ds[std::size_t(i)]);
        else
            saida[std::size_t(k)] = preenchimento(marcadores[std::size_t(k)]);
    }
    return saida;
}

// Decimal digits left-aligned; trailing zeros under '#' vanish and under '?' become spaces.
std::vector<QString> distribuirEsquerda(const SecaoFormato &s, Zona zona, const std::string &ds, bool aparaZeros)
{
    std::vector<QChar> marcadores;
    for (const Token &t : s.tokens)
        if (t.tipo == TipoToken::Digito && t.zona == zona)
            marcadores.push_back(t.digito);
    std::vector<QString> saida(marcadores.size());
    bool aparando = aparaZeros;
    // Walks from the last placeholder, so trimming stops at the first digit kept. "50" on "0.0#"
    // shows "5" then nothing, while zeros to the left of a kept digit still show.
    for (long k = long(marcadores.size()) - 1; k >= 0; --k) {
        const QChar m = marcadores[std::size_t(k)];
        const char d = std::size_t(k) < ds.size() ? ds[std::size_t(k)] : 0;
        if ((d == 0 || (aparando && d == '0')) && m != u'0') {
            saida[std::size_t(k)] = preenchimento(m);
            continue;
        }
        aparando = false;
        saida[std::size_t(k)] = QChar(d ? d : '0');
    }
    return saida;
}

int contar(const SecaoFormato &s, Zona zona)
{
    int n = 0;
    for (const Token &t : s.tokens)
        n += t.tipo == TipoToken::Digito && t.zona == zona;
    return n;
}

// Writes the tokens of s, digit placeholders of each zone from the given lists.
QString montar(const SecaoFormato &s, const std::vector<QString> &inteiro, const std::vector<QString> &fracao,
               const QString &expoente, double valorGeral, const ContextoFormato &c)
{
    // Only digit characters count, so the spaces from '?' do not shift where separators go.
    int totalDigitos = 0;
    for (const QString &p : inteiro)
        for (QChar ch : p)
            totalDigitos += ch.isDigit();
    QString r;
    std::size_t ki = 0, kf = 0;
    int emitidos = 0;
    bool algumDecimal = false;
    for (const QString &p : fracao)
        algumDecimal = algumDecimal || !p.isEmpty();
    for (const Token &t : s.tokens) {
        switch (t.tipo) {
        case TipoToken::Literal:
            r += t.texto;
            break;
        case TipoToken::Geral:
            r += numeroGeral(valorGeral, c.decimal);
            break;
        case TipoToken::Decimal:
            // The point shows when some decimal placeholder shows something, or when the section
            // has no decimal placeholders, as in "0.". It is left out when every '#' decimal was
            // trimmed away.
            if (algumDecimal || fracao.empty())
                r += c.decimal;
            break;
        case TipoToken::Expoente:
            r += expoente;
            break;
        case TipoToken::Digito:
            if (t.zona == Zona::Inteiro) {
                for (QChar ch : inteiro[ki]) {
                    r += ch;
                    if (ch.isDigit()) {
                        ++emitidos;
                        const int resto = totalDigitos - emitidos;
                        // A group separator follows a digit when the digits still to come are a
                        // positive multiple of three, so 1234567 gives 1,234,567.
                        if (s.agrupar && resto > 0 && resto % 3 == 0)
                            r += c.grupo;
                    }
                }
                ++ki;
            } else if (t.zona == Zona::Decimais) {
                r += fracao[kf++];
            }
            break;
        default:
            break;
        }
    }
    return r;
}

// The fraction closest to f (0 <= f < 1e15) whose denominator is at most maximo, the
// smaller denominator on a tie: continued fractions, then the best semiconvergent.
void melhorFracao(double f, long long maximo, long long &num, long long &den)
{
    // (p0,q0) and (p1,q1) are the last two convergents, seeded with 0/1 and 1/0.
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double resto = f;
    for (int passos = 0; passos < 64; ++passos) {
        const double a = std::floor(resto);
        if (!(a <= 1e15) || (q1 > 0 && a > double(maximo)))
            break; // the next denominator would pass the limit (or overflow)
        const long long ai = (long long)a;
        const long long q2 = q0 + ai * q1;
        if (q2 > maximo)
            break;
        const long long p2 = p0 + ai * p1;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        // An exact quotient ends the expansion, because the last convergent then equals f.
        if (resto == a)
            break;
        resto = 1 / (resto - a);
    }
    // This is reached only when the very first quotient fails the guard, as for NaN or values past
    // 1e15: the result is the nearest whole number over 1.
    if (q1 == 0) {
        num = std::llround(f);
        den = 1;
        return;
    }
    // k is the largest multiplier that keeps the semiconvergent's denominator within maximo.
    // Example: f 0.5 with maximo 9 gives convergents 0/1 then 1/2; k = 4 gives 4/9, and the exact
    // 1/2 is kept.
    const long long k = (maximo - q0) / q1;
    const long long pa = p0 + k * p1, qa = q0 + k * q1;
    if (std::fabs(f - double(p1) / double(q1)) <= std::fabs(f - double(pa) / double(qa))) {
        num = p1;
        den = q1;
    } else {
        num = pa;
        den = qa;
    }
}

QString aplicarFracao(const SecaoFormato &s, double v, bool negativo, const QString &decimal)
{
    if (v >= 1e15) // no fraction to show at this magnitude
        return (negativo ? QStringLiteral("-") : QString()) + numeroGeral(v, decimal);
    // Without integer placeholders, the whole value goes into the fraction, so 1.5 on "?/?" shows
    // 3/2.
    const bool temInteiro = contar(s, Zona::Inteiro) > 0;
    double inteiro = temInteiro ? std::floor(v) : 0;
    const double f = v - inteiro;
    long long num = 0, den = 1;
    QString fixo;
    QChar marcaNumerador = u'#';
    // A Barra token's text is the fixed denominator when the code gives one. For the numerator's
    // marker, '0' wins over '?' and '?' wins over '#'.
    for (const Token &t : s.tokens) {
        if (t.tipo == TipoToken::Barra)
            fixo = t.texto;
        if (t.tipo == TipoToken::Digito && t.zona == Zona::Numerador && marcaNumerador != u'0')
            marcaNumerador = t.digito == u'?' || t.digito == u'0' ? t.digito : marcaNumerador;
    }
    if (!fixo.isEmpty()) {
        den = std::clamp(fixo.toLongLong(), 1LL, 1000000000LL);
        // Past this product llround would overflow, so such values are shown in the General form.
        if (f * double(den) > 9e18)
            return (negativo ? QStringLiteral("-") : QString()) + numeroGeral(v, decimal);
        num = std::llround(f * double(den));
    } else {
        const int casas = std::clamp(contar(s, Zona::Denominador), 1, 4);
        long long maximo = 1;
        for (int i = 0; i < casas; ++i)
            maximo *= 10;
        melhorFracao(f, maximo - 1, num, den);
    }
    // A fraction that rounds up to one whole carries into the integer part: 2.9999 on "# ?/?"
    // gives 3 with a zero numerator. With a fixed denominator no carry happens, so 0.99 over 8
    // stays 8/8.
    if (temInteiro && num == den && fixo.isEmpty()) {
        inteiro += 1;
        num = 0;
    }
    // A result of zero shows with no minus sign.
    if (num == 0 && inteiro == 0)
        negativo = false;

    // A zero integer part shows as "0" only when the numerator is zero too. Otherwise it stays
    // empty, so 0.5 on "# ?/?" shows just the fraction.
    const std::string dsInteiro = inteiro > 0 ? inteiros(digitos(inteiro)) : (num == 0 ? "0" : "");
    const auto partesInteiro = distribuirDireita(s, Zona::Inteiro, dsInteiro);
    bool inteiroVisivel = false;
    for (const QString &p : partesInteiro)
        inteiroVisivel = inteiroVisivel || !p.trimmed().isEmpty();
    const auto partesNum = distribuirDireita(s, Zona::Numerador, std::to_string(num));
    // The denominator is left-aligned: pad on the right.
    std::vector<QString> partesDen;
    {
        // The last placeholder takes any digits that do not fit, so "16" on a single '?' shows
        // whole.
        const std::string ds = std::to_string(den);
        std::vector<QChar> marcadores;
        for (const Token &t : s.tokens)
            if (t.tipo == TipoToken::Digito && t.zona == Zona::Denominador)
                marcadores.push_back(t.digito);
        partesDen.resize(marcadores.size());
        for (std::size_t k = 0; k < marcadores.size(); ++k) {
            if (k + 1 == marcadores.size() && ds.size() > marcadores.size())
                partesDen[k] = QString::fromStdString(ds.substr(k));
            else if (k < ds.size())
                partesDen[k] = QChar(ds[k]);
            else
                partesDen[k] = preenchimento(marcadores[k]);
        }
    }
    // A zero numerator next to an integer part blanks the fraction unless its marker is '0'. The
    // separator text between integer and fraction is kept when the integer shows or when '?' asks
    // for alignment.
    const bool fracaoVazia = num == 0 && marcaNumerador != u'0' && temInteiro;
    const bool mostrarSeparador = inteiroVisivel || marcaNumerador == u'?';

    QString r;
    std::size_t ki = 0, kn = 0, kd = 0;
    QString parteFracao;
    for (const Token &t : s.tokens) {
        const bool daFracao = t.zona == Zona::Separador || t.zona == Zona::Numerador || t.zona == Zona::Denominador
                              || t.tipo == TipoToken::Barra;
        QString saida;
        switch (t.tipo) {
        case TipoToken::Literal:
            saida = t.texto;
            break;
        case TipoToken::Barra:
            saida = QStringLiteral("/") + t.texto;
            break;
        case TipoToken::Digito:
            if (t.zona == Zona::Inteiro)
                saida = partesInteiro[ki++];
            else if (t.zona == Zona::Numerador)
                saida = partesNum[kn++];
            else
                saida = partesDen[kd++];
            break;
        default:
            break;
        }
        if (t.zona == Zona::Separador && !mostrarSeparador)
            saida.clear();
        if (daFracao && fracaoVazia) {
            const bool espacos = marcaNumerador == u'?';
            saida =
                espacos ? QString(saida.size() + (t.tipo == TipoToken::Digito && saida.isEmpty()), u' ') : QString();
        }
        r += saida;
    }
    return (negativo ? QStringLiteral("-") : QString()) + r;
}

QString aplicarCientifico(const SecaoFormato &s, double v, bool negativo, const ContextoFormato &c)
{
    // At least one integer digit is used even when the section has none.
    const int nInteiro = std::max(1, contar(s, Zona::Inteiro));
    const Digitos x = digitos(v);
    int exp10 = 0;
    Digitos m;
    if (!x.d.empty()) {
        const int primeiro = x.expoente - 1;
        // With several integer placeholders, the exponent is a multiple of their count, and floor
        // keeps this right below zero. On "##0.0E+0", 12345 gives exponent 3 with mantissa 12.345,
        // and 0.0001234 gives -6 with 123.4.
        exp10 = nInteiro > 1 ? int(std::floor(double(primeiro) / nInteiro)) * nInteiro : primeiro;
        m = x;
        m.expoente = x.expoente - exp10;
        m = arredondar(m, s.casasDecimais);
        if (m.expoente > nInteiro) { // 9.99 -> 10.0: one step up
            exp10 += nInteiro > 1 ? nInteiro : 1;
            // The mantissa is rebuilt from the unrounded digits, so rounding is applied once, at
            // the new scale.
            m = x;
            m.expoente = x.expoente - exp10;
            m = arredondar(m, s.casasDecimais);
        }
    }
    if (m.d.empty())
        negativo = false;
    const auto inteiro = distribuirDireita(s, Zona::Inteiro, inteiros(m));
    const auto fracao = distribuirEsquerda(s, Zona::Decimais, decimais(m, s.casasDecimais), true);
    bool sinalSempre = false;
    for (const Token &t : s.tokens)
        if (t.tipo == TipoToken::Expoente)
            sinalSempre = t.sinalSempre;
    // The exponent gets a minus when negative and a plus only when its token asks for one. It is
    // zero-padded to its placeholder count, so 12345 on "0.00E+00" gives E+04.
    QString e = QStringLiteral("E");
    if (exp10 < 0)
        e += u'-';
    else if (sinalSempre)
        e += u'+';
    const int minimo = contar(s, Zona::Expoente);
    e += QString::number(std::abs(exp10)).rightJustified(minimo, u'0');
    return (negativo ? QStringLiteral("-") : QString()) + montar(s, inteiro, fracao, e, v, c);
}

} // namespace

QString aplicarNumero(const SecaoFormato &s, double v, bool negativo, const ContextoFormato &c)
{
    if (s.fracao)
        return aplicarFracao(s, v, negativo, c.decimal);
    if (s.cientifico)
        return aplicarCientifico(s, v, negativo, c);
    // Only literal text and General values are written here. The minus sign is added only when the
    // section contains General.
    if (!s.temDigitos) {
        QString r;
        for (const Token &t : s.tokens)
            if (t.tipo == TipoToken::Literal)
                r += t.texto;
            else if (t.tipo == TipoToken::Geral)
                r += numeroGeral(v, c.decimal);
        return (negativo && s.temGeral ? QStringLiteral("-") : QString()) + r;
    }
    // The value is rounded once, to the section's decimal places, before it is split. A value that
    // rounds to zero, as -0.004 on "0.00", therefore loses its sign.
    const Digitos x = arredondar(digitos(v), s.casasDecimais);
    if (x.d.empty())
        negativo = false;
    std::string ds = inteiros(x);
    const int nInteiro = contar(s, Zona::Inteiro);
    auto inteiro = distribuirDireita(s, Zona::Inteiro, ds);
    auto fracao = distribuirEsquerda(s, Zona::Decimais, decimais(x, s.casasDecimais), true);
    QString r = montar(s, inteiro, fracao, {}, v, c);
    if (nInteiro == 0 && !ds.empty()) // ".00": the integer digits still show
        r.prepend(QString::fromStdString(ds));
    return (negativo ? QStringLiteral("-") : QString()) + r;
}

QString numeroGeral(double v, const QString &decimal)
{
    if (v == 0)
        return QStringLiteral("0");
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    const QString sinal = v < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(v);
    // Whole numbers below 2^53 print all their digits, even beyond 15.
    if (a < 9007199254740992.0 && a == std::floor(a))
        return sinal + QString::number(a, 'f', 0);
    // Values of 1e15 and up get a three-digit exponent; smaller ones pad it to two digits.
    bool cientifico = a >= 1e15;
    int minimoExpoente = 3;
    if (!cientifico) {
        // Small magnitudes go scientific when the fixed form would need many decimals.
        const Digitos d13 = digitos(a, 13);
        const int primeiro = d13.expoente - 1;
        const int casas = int(d13.d.size()) - 1 - primeiro;
        cientifico = primeiro <= -10 || casas > 16;
        minimoExpoente = 2;
    }
    const Digitos x = digitos(a);
    if (cientifico) {
        const int e = x.expoente - 1;
        // The mantissa comes from up to 15 significant digits, with a point only when more than
        // one digit remains.
        QString r = sinal + QChar(x.d[0]);
        if (x.d.size() > 1)
            r += decimal + QString::fromLatin1(x.d.data() + 1, qsizetype(x.d.size() - 1));
        r += e < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        return r + QString::number(std::abs(e)).rightJustified(minimoExpoente, u'0');
    }
    // Allows enough decimals for 15 significant digits, so 123.456 gets 12. The cap of 20 rounds
    // away digits of values below 1e-6.
    const int casas = std::min(20, 15 - x.expoente);
    const Digitos y = arredondar(x, casas);
    std::string i = inteiros(y);
    std::string f = decimais(y, std::max(0, casas));
    while (!f.empty() && f.back() == '0')
        f.pop_back();
    // Trailing zeros and a bare point are dropped, and an empty integer part shows as 0.
    QString r = sinal + (i.empty() ? QStringLiteral("0") : QString::fromStdString(i));
    if (!f.empty())
        r += decimal + QString::fromStdString(f);
    return r;
}

} // namespace xls
