#pragma once
// A date and time as the date masks read and write it, and the calendar arithmetic they
// need (proleptic Gregorian calendar, day numbers counted from 30 December 1899).

struct DataHora {
    int ano = 1899, mes = 12, dia = 30;
    int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

inline bool AnoBissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int DiasNoMes(int ano, int mes);
bool DataValida(int ano, int mes, int dia); // years 1 to 9999

// Days from 30 December 1899 to the date (negative before it), and back.
long long DiasDesde1899(int ano, int mes, int dia);
void DataDoDia(long long dias, int &ano, int &mes, int &dia);

// 0 for Sunday to 6 for Saturday.
int DiaDaSemana(int ano, int mes, int dia);
