#include "layout/data_hora.h"

namespace {
// 30 December 1899 counted in days from 1 March of year 0, where the conversions below start.
constexpr long long kDia1899 = 693899;
} // namespace

int DiasNoMes(int ano, int mes)
{
    static const int dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mes == 2 && AnoBissexto(ano) ? 29 : dias[mes - 1];
}

bool DataValida(int ano, int mes, int dia)
{
    return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= DiasNoMes(ano, mes);
}

// Counting from March makes the leap day the last day of the year; eras of 400 years.
long long DiasDesde1899(int ano, int mes, int dia)
{
    const long long a = mes <= 2 ? ano - 1 : ano;
    const long long era = a / 400; // a >= 0 for years 1 to 9999
    const long long anoDaEra = a - era * 400;
    const long long diaDoAno = (153 * (mes > 2 ? mes - 3 : mes + 9) + 2) / 5 + dia - 1;
    const long long diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    return era * 146097 + diaDaEra - kDia1899;
}

void DataDoDia(long long dias, int &ano, int &mes, int &dia)
{
    const long long z = dias + kDia1899;
    const long long era = z / 146097;
    const long long diaDaEra = z - era * 146097;
    const long long anoDaEra = (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
    const long long diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
    const long long mp = (5 * diaDoAno + 2) / 153;
    dia = int(diaDoAno - (153 * mp + 2) / 5 + 1);
    mes = int(mp < 10 ? mp + 3 : mp - 9);
    ano = int(anoDaEra + era * 400 + (mes <= 2 ? 1 : 0));
}

int DiaDaSemana(int ano, int mes, int dia)
{
    // 30 December 1899 was a Saturday.
    const long long resto = (DiasDesde1899(ano, mes, dia) % 7 + 7) % 7;
    return int((resto + 6) % 7);
}
