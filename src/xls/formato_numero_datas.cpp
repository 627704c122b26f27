// Applying an analysed section to a serial date: the 1900 and 1904 systems, clock and
// elapsed times, names of months and days.

#include "xls/formato_numero_secao.h"

#include <QDate>
#include <cmath>

namespace xls {

namespace {

QDate dataDoSerial(long long dia, bool datas1904, int &diaDaSemana)
{
    QDate d;
    if (datas1904) {
        d = QDate(1904, 1, 1).addDays(dia);
        diaDaSemana = d.dayOfWeek() % 7;
        return d;
    }
    if (dia >= 1 && dia <= 60) {
        // The 1900 system counts a 29 February 1900 that never was; its weekdays follow.
        diaDaSemana = int((dia + 6) % 7);
        return dia == 60 ? QDate() : QDate(1899, 12, 31).addDays(dia);
    }
    d = QDate(1899, 12, 30).addDays(dia);
    diaDaSemana = d.dayOfWeek() % 7;
    return d;
}

QString doisDigitos(long long n, int largura)
{
    if (n < 0) // years before the first: "-0018"
        return u'-' + QString::number(-n).rightJustified(largura, u'0');
    return QString::number(n).rightJustified(largura, u'0');
}

bool fevereiro29Serial(long long dia, bool datas1904) { return !datas1904 && dia == 60; }

bool temData(const SecaoFormato &s)
{
    for (const Token &t : s.tokens)
        if (t.tipo == TipoToken::Ano || t.tipo == TipoToken::Mes || t.tipo == TipoToken::MesNome
            || t.tipo == TipoToken::Dia || t.tipo == TipoToken::DiaNome)
            return true;
    return false;
}

} // namespace

QString aplicarData(const SecaoFormato &s, double v, const ContextoFormato &c)
{
    // Beyond what a day count and a clock can tell apart, as beyond the year 32767 below,
    // the spreadsheet shows this mark instead of a date.
    const QString foraDoCalendario = QStringLiteral("#FMT");
    if (!(std::fabs(v) < 1e15))
        return foraDoCalendario;
    const int casas = s.casasSegundo;
    long long potencia = 1;
    for (int i = 0; i < casas; ++i)
        potencia *= 10;

    long long dia = 0, segundos = 0, fracao = 0;
    long long totalDecorrido = 0;
    bool negativo = false;
    if (s.decorrido) {
        if (std::fabs(v) * 86400.0 * double(potencia) > 9e18)
            return numeroGeral(v, c.decimal); // more units than a counter holds
        negativo = v < 0;
        const long long unidades = std::llround(std::fabs(v) * 86400.0 * double(potencia));
        totalDecorrido = unidades / potencia;
        fracao = unidades % potencia;
        segundos = totalDecorrido;
    } else {
        // The serial rounded to what the format shows (whole seconds, or its digits of a
        // second) before it is split into day and clock: a time a hair below the minute,
        // as binary fractions store it, is that minute; one that rounds up to midnight is
        // the next day.
        dia = (long long)std::floor(v);
        const long long ns = std::llround((v - double(dia)) * 86400e9);
        const long long passo = 1000000000LL / potencia;
        const long long q = (ns + passo / 2) / passo;
        segundos = q / potencia;
        fracao = q % potencia;
        if (segundos >= 86400) {
            segundos -= 86400;
            ++dia;
        }
    }
    int diaDaSemana = 0;
    const QDate data = s.decorrido ? QDate() : dataDoSerial(dia, c.datas1904, diaDaSemana);
    if (!s.decorrido && !fevereiro29Serial(dia, c.datas1904) && temData(s)
        && (!data.isValid() || std::abs(data.year()) > 32767))
        return foraDoCalendario;
    const bool fevereiro29 = !s.decorrido && !c.datas1904 && dia == 60;
    const int ano = fevereiro29 ? 1900 : data.year();
    const int mes = fevereiro29 ? 2 : data.month();
    const int diaMes = fevereiro29 ? 29 : data.day();
    const long long hora = segundos / 3600 % (s.decorrido ? (1LL << 62) : 24);
    const long long minuto = segundos / 60 % 60, segundo = segundos % 60;

    char maiorDecorrido = 0;
    for (const Token &t : s.tokens)
        if (t.tipo == TipoToken::Decorrido)
            maiorDecorrido = t.unidade;

    const ContextoFormato &nomes = s.nomes ? *s.nomes : c;
    QString r = negativo ? QStringLiteral("-") : QString();
    for (const Token &t : s.tokens) {
        switch (t.tipo) {
        case TipoToken::Literal:
            r += t.texto;
            break;
        case TipoToken::Ano:
            r += t.largura == 2 ? doisDigitos(((ano % 100) + 100) % 100, 2) : doisDigitos(ano, 4);
            break;
        case TipoToken::Mes:
            r += doisDigitos(mes, t.largura);
            break;
        case TipoToken::MesNome:
            if (mes >= 1 && mes <= 12) {
                const QString &longo = nomes.meses[mes - 1];
                r += t.largura == 3 ? nomes.mesesAbreviados[mes - 1] : (t.largura == 4 ? longo : longo.left(1));
            }
            break;
        case TipoToken::Dia:
            r += doisDigitos(diaMes, t.largura);
            break;
        case TipoToken::DiaNome:
            r += t.largura == 3 ? nomes.diasAbreviados[diaDaSemana] : nomes.dias[diaDaSemana];
            break;
        case TipoToken::Hora: {
            long long h = maiorDecorrido == 'h' ? hora : hora % 24;
            if (s.ampm)
                h = h % 12 == 0 ? 12 : h % 12;
            r += doisDigitos(h, t.largura);
            break;
        }
        case TipoToken::Minuto:
            r += doisDigitos(maiorDecorrido == 'm' ? segundos / 60 : minuto, t.largura);
            break;
        case TipoToken::Segundo:
            r += doisDigitos(maiorDecorrido == 's' ? segundos : segundo, t.largura);
            break;
        case TipoToken::FracaoSegundo:
            r += c.decimal + doisDigitos(fracao, casas).left(t.largura);
            break;
        case TipoToken::AmPm: {
            const bool tarde = segundos / 3600 % 24 >= 12;
            const QString &f = t.texto;
            QString m = f.size() == 3 ? (tarde ? f.mid(2, 1) : f.left(1))
                                      : (tarde ? QStringLiteral("PM") : QStringLiteral("AM"));
            if (f.size() == 5 && f[0].isLower())
                m = m.toLower();
            r += m;
            break;
        }
        case TipoToken::Decorrido: {
            const long long n = t.unidade == 'h' ? segundos / 3600 : (t.unidade == 'm' ? segundos / 60 : segundos);
            r += doisDigitos(n, t.largura);
            break;
        }
        default:
            break;
        }
    }
    return r;
}

} // namespace xls
