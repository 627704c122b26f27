/*
 * Turns a value's text into a DataHora for the date masks. The constructor case-folds the
 * settings' am/pm words and month names and gathers the words to skip. ler trims the value and
 * tries lerRapido, lerGeral, lerDiaMes and lerDias in that order, the first success giving the
 * result. The readers share numero for digit runs, montarData for the short date order and
 * two-digit years, and lerHora with lerMeioDia for times. Each reader builds into a local DataHora
 * and writes saida only when it succeeds.
 */
#include "layout/leitura_data.h"

#include "layout/decimal_estendido.h"
#include "layout/texto_citado.h"

#include <QDate>
#include <cmath>

namespace {

bool algarismo(QChar c) { return c >= u'0' && c <= u'9'; }

bool espaco(QChar c) { return c == u' ' || c == u'\t' || c == QChar::Nbsp; }

// 1 to `maximo` digits at p.
bool numero(const QChar *&p, const QChar *fim, int &valor, int &digitos, int maximo)
{
    // p advances as digits are read even when the run is too long; the callers here restart from a
    // saved pointer. With maximo 2, "123" is refused rather than read as 12.
    const QChar *inicio = p;
    int v = 0;
    while (p < fim && algarismo(*p)) {
        if (p - inicio == maximo)
            return false;
        v = v * 10 + (p->unicode() - u'0');
        ++p;
    }
    digitos = int(p - inicio);
    valor = v;
    return digitos > 0;
}

int anoComSeculo(int ano, int digitos)
{
    // Years of one or two digits fall in 1930 to 2029: 29 gives 2029, 30 gives 1930 and 5 gives
    // 2005; three or four digits are taken as written.
    if (digitos > 2)
        return ano;
    return ano < 30 ? 2000 + ano : 1900 + ano;
}

QString dobrar(QString texto)
{
    // lerGeral compares only the letters of a value's word, so a setting written "fev." must lose
    // its dot to match "fev".
    texto = texto.toCaseFolded();
    if (texto.endsWith(u'.'))
        texto.chop(1);
    return texto;
}

// The runs of letters of each text, case-folded.
QStringList palavras(const QStringList &textos)
{
    QStringList saida;
    for (const QString &texto : textos) {
        QString palavra;
        for (QChar c : texto + u' ') {
            if (c.isLetter()) {
                palavra += c;
            } else if (!palavra.isEmpty()) {
                saida << palavra.toCaseFolded();
                palavra.clear();
            }
        }
    }
    return saida;
}

// The quoted texts of a date picture.
QStringList textosCitados(const QString &formato)
{
    QStringList textos;
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato[i++];
        if (c == u'\'' || c == u'"')
            textos << TextoCitado(formato, i).toString();
    }
    return textos;
}

} // namespace

LeitorDatas::LeitorDatas(const ConfiguracoesFormato &cfg)
    : separadorData_(cfg.separadorData), separadorHora_(cfg.separadorHora), separadorDecimal_(cfg.separadorDecimal),
      ordem_(cfg.ordemData), am_(cfg.am.toCaseFolded()), pm_(cfg.pm.toCaseFolded())
{
    for (const QString &m : cfg.mesesLongos)
        mesesLongos_ << dobrar(m);
    for (const QString &m : cfg.mesesCurtos)
        mesesCurtos_ << dobrar(m);
    // Day names and the quoted words of the long date format may stand in a value without meaning
    // anything, so lerGeral skips them and reads a date written out in words from its numbers and
    // month name.
    palavrasIgnoradas_ = palavras(cfg.diasLongos + cfg.diasCurtos + textosCitados(cfg.formatoDataLonga));
}

bool LeitorDatas::ler(QStringView valor, DataHora &saida) const
{
    valor = valor.trimmed();
    return lerRapido(valor, saida) || lerGeral(valor, saida) || lerDiaMes(valor, saida) || lerDias(valor, saida);
}

bool LeitorDatas::lerDataSimples(std::string_view valor, DataHora &saida) const
{
    // The commonest shape, 15/03/2021, read at once.
    const auto algarismo = [&valor](std::size_t i) { return unsigned(valor[i] - '0') <= 9; };
    // The unsigned subtraction makes any byte outside '0' to '9' wrap to a large value. The shape
    // checked is two digits, two more, four more, with the same non-digit at 2 and 5, as in
    // 15/03/2021.
    if (valor.size() == 10 && valor[2] == valor[5] && !algarismo(2) && algarismo(0) && algarismo(1) && algarismo(3)
        && algarismo(4) && algarismo(6) && algarismo(7) && algarismo(8) && algarismo(9)) {
        const auto numero = [&valor](std::size_t i, std::size_t n) {
            int v = 0;
            for (std::size_t k = i; k < i + n; ++k)
                v = v * 10 + (valor[k] - '0');
            return v;
        };
        DataHora d;
        if (static_cast<unsigned char>(valor[2]) >= 0x80 || !separadorData(QLatin1Char(valor[2]))
            || !montarData(numero(0, 2), 2, numero(3, 2), numero(6, 4), 4, d))
            return false;
        saida = d;
        return true;
    }
    // Otherwise three runs of one to four digits split by the same date separator and nothing
    // more, as in 2021-03-15 or 1.2.21.
    const char *p = valor.data();
    const char *const fim = p + valor.size();
    int numeros[3], digitos[3];
    char separador = '\0';
    for (int k = 0; k < 3; ++k) {
        int v = 0, n = 0;
        for (; p < fim && *p >= '0' && *p <= '9'; ++p, ++n) {
            if (n == 4)
                return false;
            v = v * 10 + (*p - '0');
        }
        if (n == 0)
            return false;
        numeros[k] = v;
        digitos[k] = n;
        if (k == 2)
            break;
        if (p == fim)
            return false;
        if (k == 0) {
            const QChar c = QLatin1Char(*p);
            if (static_cast<unsigned char>(*p) >= 0x80 || !separadorData(c))
                return false;
            separador = *p;
        } else if (*p != separador) {
            return false;
        }
        ++p;
    }
    DataHora d;
    if (p != fim || !montarData(numeros[0], digitos[0], numeros[1], numeros[2], digitos[2], d))
        return false;
    saida = d;
    return true;
}

bool LeitorDatas::montarData(int n1, int digitos1, int n2, int n3, int digitos3, DataHora &saida) const
{
    int ano, mes, dia;
    // With DiaMesAno, 03/04/21 is 3 April 2021, and with MesDiaAno it is 4 March 2021. 2021-03-15
    // is year first under any order, and AnoMesDia reads 21.03.15 as 15 March 2021.
    if (digitos1 > 2) { // a year first, as in ISO dates
        ano = n1;
        mes = n2;
        dia = n3;
    } else if (ordem_ == OrdemData::AnoMesDia) {
        ano = anoComSeculo(n1, digitos1);
        mes = n2;
        dia = n3;
    } else {
        ano = anoComSeculo(n3, digitos3);
        mes = ordem_ == OrdemData::DiaMesAno ? n2 : n1;
        dia = ordem_ == OrdemData::DiaMesAno ? n1 : n2;
    }
    if (!DataValida(ano, mes, dia))
        return false;
    saida.ano = ano;
    saida.mes = mes;
    saida.dia = dia;
    return true;
}

// "am", "pm", "a", "p" or the settings' own words: 1 before noon, 2 after, 0 none.
int LeitorDatas::lerMeioDia(const QChar *&p, const QChar *fim) const
{
    // The settings' words are tried first and "am" before "a", so the longest fitting word wins. A
    // match must end where the letters do, so the "a" of "april" is no marker; p moves only on a
    // match.
    const QStringView resto(p, fim - p);
    const auto fimDaPalavra = [&](qsizetype n) { return n == resto.size() || !resto[n].isLetter(); };
    const struct {
        QStringView palavra;
        int meio;
    } opcoes[] = {{am_, 1}, {pm_, 2}, {u"am", 1}, {u"pm", 2}, {u"a", 1}, {u"p", 2}};
    for (const auto &o : opcoes)
        if (!o.palavra.isEmpty() && resto.startsWith(o.palavra, Qt::CaseInsensitive)
            && fimDaPalavra(o.palavra.size())) {
            p += o.palavra.size();
            return o.meio;
        }
    return 0;
}

// h:m, h:m:s or h:m:s.fff, then maybe am/pm.
bool LeitorDatas::lerHora(const QChar *&p, const QChar *fim, DataHora &saida) const
{
    int hora, minuto, segundo = 0, milissegundo = 0, digitos;
    // Hour and minute take one or two digits; seconds are read only when a separator is followed
    // by a digit, so in "14:30:" the trailing ':' is left for the caller to refuse.
    if (!numero(p, fim, hora, digitos, 2) || p == fim || !separadorHora(*p))
        return false;
    ++p;
    if (!numero(p, fim, minuto, digitos, 2))
        return false;
    if (p + 1 < fim && separadorHora(*p) && algarismo(p[1])) {
        ++p;
        numero(p, fim, segundo, digitos, 2);
        if (p + 1 < fim && (*p == u'.' || *p == separadorDecimal_) && algarismo(p[1])) {
            ++p;
            // Each digit weighs a tenth of the one before, so .25 gives 250 ms and digits past the
            // third add nothing.
            for (int peso = 100; p < fim && algarismo(*p); ++p, peso /= 10)
                milissegundo += (p->unicode() - u'0') * peso;
        }
    }
    const QChar *q = p;
    while (q < fim && espaco(*q))
        ++q;
    if (const int meio = lerMeioDia(q, fim)) {
        if (hora < 1 || hora > 12)
            return false;
        // With a marker the hour must be 1 to 12: 12 am is 0, 12 pm stays 12 and 1 pm is 13.
        hora = hora % 12 + (meio == 2 ? 12 : 0);
        p = q;
    }
    if (hora > 23 || minuto > 59 || segundo > 59)
        return false;
    saida.hora = hora;
    saida.minuto = minuto;
    saida.segundo = segundo;
    saida.milissegundo = milissegundo;
    return true;
}

// The common forms without building anything: a numeric date, maybe a time, or a time.
bool LeitorDatas::lerRapido(QStringView valor, DataHora &saida) const
{
    const QChar *const inicio = valor.data();
    const QChar *const fim = inicio + valor.size();
    const QChar *p = inicio;
    DataHora d;
    int n1, n2, n3, c1, c2, c3;
    // The same separator twice: 15/03/2021, 2021-03-15.
    const auto separadorIgual = [&](QChar separador) {
        if (p == fim || *p != separador)
            return false;
        ++p;
        return true;
    };
    // Three numbers of up to four digits with one separator repeated, then the end, or a 'T' or
    // spaces and a time: 2021-03-15T14:30 and 15/03/2021 14:30:15 are both read.
    if (numero(p, fim, n1, c1, 4) && p < fim && separadorData(*p)) {
        const QChar separador = *p++;
        if (numero(p, fim, n2, c2, 4) && separadorIgual(separador) && numero(p, fim, n3, c3, 4)
            && montarData(n1, c1, n2, n3, c3, d)) {
            if (p == fim) {
                saida = d;
                return true;
            }
            if (*p == u'T' || espaco(*p)) {
                ++p;
                while (p < fim && espaco(*p))
                    ++p;
                if (lerHora(p, fim, d) && p == fim) {
                    saida = d;
                    return true;
                }
            }
        }
    }
    p = inicio;
    d = DataHora();
    if (lerHora(p, fim, d) && p == fim) {
        saida = d;
        return true;
    }
    return false;
}

// Any mix of numbers, month names, day names and the words of the long date format.
bool LeitorDatas::lerGeral(QStringView valor, DataHora &saida) const
{
    const QChar *p = valor.data();
    const QChar *const fim = p + valor.size();
    int numeros[3], digitos[3], quantos = 0, mes = 0, meio = 0;
    bool temHora = false;
    DataHora d;
    // A digit run followed by an hour separator and a digit starts the time, read whole by lerHora
    // from the run's start; only one time is allowed, and at most three other numbers.
    while (p < fim) {
        const QChar c = *p;
        if (algarismo(c)) {
            const QChar *q = p;
            int v, n;
            if (!numero(q, fim, v, n, 9))
                return false;
            if (q < fim && separadorHora(*q) && q + 1 < fim && algarismo(q[1])) {
                if (temHora || !lerHora(p, fim, d))
                    return false;
                temHora = true;
                continue;
            }
            if (quantos == 3)
                return false;
            numeros[quantos] = v;
            digitos[quantos++] = n;
            p = q;
        } else if (c.isLetter()) {
            const QChar *q = p;
            // An am/pm word counts only after a time and only once; otherwise the letters form a
            // word that must be a month name, the first one found, or a word to skip.
            if (const int m = lerMeioDia(q, fim); m && temHora && !meio) {
                if (d.hora < 1 || d.hora > 12)
                    return false;
                d.hora = d.hora % 12 + (m == 2 ? 12 : 0);
                meio = m;
                p = q;
                continue;
            }
            while (q < fim && q->isLetter())
                ++q;
            const QString palavra = QStringView(p, q - p).toString().toCaseFolded();
            p = q;
            qsizetype indice = mesesLongos_.indexOf(palavra);
            if (indice < 0)
                indice = mesesCurtos_.indexOf(palavra);
            if (indice >= 0 && !mes)
                mes = int(indice) + 1;
            else if (!palavrasIgnoradas_.contains(palavra))
                return false;
        } else {
            ++p; // separators of any kind
        }
    }
    if (mes) {
        if (quantos != 2)
            return false;
        // The year is the number that cannot be a day, else the one the short date order puts last.
        const bool anoPrimeiro = digitos[0] > 2 || numeros[0] > 31
                                 || (digitos[1] <= 2 && numeros[1] <= 31 && ordem_ == OrdemData::AnoMesDia);
        // "15 March 2021" gives 15 and 2021, no test holds and 2021 is the year; in "2021 March
        // 15" the first number has four digits; "21 March 15" is 2021-03-15 under AnoMesDia and
        // 2015-03-21 otherwise.
        const int ano = anoPrimeiro ? anoComSeculo(numeros[0], digitos[0]) : anoComSeculo(numeros[1], digitos[1]);
        const int dia = anoPrimeiro ? numeros[1] : numeros[0];
        if (!DataValida(ano, mes, dia))
            return false;
        d.ano = ano;
        d.mes = mes;
        d.dia = dia;
    } else if (quantos == 3) {
        if (!montarData(numeros[0], digitos[0], numeros[1], numeros[2], digitos[2], d))
            return false;
    } else if (quantos != 0 || !temHora) {
        return false;
    }
    saida = d;
    return true;
}

bool LeitorDatas::lerDiaMes(QStringView valor, DataHora &saida) const
{
    const QChar *p = valor.data();
    const QChar *const fim = p + valor.size();
    int n1, n2, digitos;
    // Only the settings' own date separator counts here. With DiaMesAno, 15/03 is 15 March of the
    // current local year, and 29/02 fails in a year that is not leap.
    if (!numero(p, fim, n1, digitos, 2) || p == fim || *p != separadorData_)
        return false;
    ++p;
    if (!numero(p, fim, n2, digitos, 2) || p != fim)
        return false;
    const int ano = QDate::currentDate().year();
    const int mes = ordem_ == OrdemData::DiaMesAno ? n2 : n1;
    const int dia = ordem_ == OrdemData::DiaMesAno ? n1 : n2;
    if (!DataValida(ano, mes, dia))
        return false;
    saida = DataHora();
    saida.ano = ano;
    saida.mes = mes;
    saida.dia = dia;
    return true;
}

bool LeitorDatas::lerDias(QStringView valor, DataHora &saida) const
{
    long double dias;
    // 1 January of year 1 to the end of 31 December 9999.
    if (!LerNumeroDecimal(valor, separadorDecimal_, dias) || dias <= -693594.0L || dias >= 2958466.0L)
        return false;
    // Days count as in DiasDesde1899 and the fraction's magnitude is the time, so 0.75 is 30
    // December 1899 at 18:00 and -1.25 is 29 December 1899 at 06:00.
    const long double inteiro = std::trunc(dias);
    long long ms = std::llround(std::fabs(dias - inteiro) * 86400000.0L);
    // A fraction that rounds up to a whole day, such as 0.9999999999, stays at 23:59:59.999 of the
    // same day instead of passing into the next.
    if (ms >= 86400000)
        ms = 86399999;
    DataHora d;
    DataDoDia((long long)inteiro, d.ano, d.mes, d.dia);
    if (!DataValida(d.ano, d.mes, d.dia))
        return false;
    d.hora = int(ms / 3600000);
    d.minuto = int(ms / 60000 % 60);
    d.segundo = int(ms / 1000 % 60);
    d.milissegundo = int(ms % 1000);
    saida = d;
    return true;
}
