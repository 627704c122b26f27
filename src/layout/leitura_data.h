#pragma once
// Reading a value as a date and time for the date masks. Three readers, tried in order:
//  1. a lenient reader of dates and times: the short date order of the settings with any of
//     the separators "/", "-", "." or the settings' own, a year first when it has three or
//     four digits (ISO 2021-03-15), month names, and either followed by a time
//     (14:30, 14:30:15, 14:30:15.250, with am/pm); or a time alone, on 30 December 1899;
//  2. day and month in the short date order, in the current year (15/03);
//  3. a decimal number of days since 30 December 1899, its fraction the time of day.

#include "layout/configuracoes_formato.h"
#include "layout/data_hora.h"

#include <QStringList>
#include <QStringView>
#include <string_view>

class LeitorDatas {
public:
    explicit LeitorDatas(const ConfiguracoesFormato &cfg);
    bool ler(QStringView valor, DataHora &saida) const;
    // A date of three numbers and one separator twice (15/03/2021, 2021-03-15), nothing
    // around it, read from ASCII bytes as ler reads it; false for anything else, which ler
    // then reads.
    bool lerDataSimples(std::string_view valor, DataHora &saida) const;

private:
    bool lerRapido(QStringView valor, DataHora &saida) const;
    bool lerGeral(QStringView valor, DataHora &saida) const;
    bool lerDiaMes(QStringView valor, DataHora &saida) const;
    bool lerDias(QStringView valor, DataHora &saida) const;
    bool lerHora(const QChar *&p, const QChar *fim, DataHora &saida) const;
    int lerMeioDia(const QChar *&p, const QChar *fim) const;
    bool montarData(int n1, int digitos1, int n2, int n3, int digitos3, DataHora &saida) const;
    bool separadorHora(QChar c) const { return c == u':' || c == separadorHora_; }
    bool separadorData(QChar c) const { return c == u'/' || c == u'-' || c == u'.' || c == separadorData_; }

    QChar separadorData_, separadorHora_, separadorDecimal_;
    OrdemData ordem_;
    QString am_, pm_;                       // case-folded
    QStringList mesesLongos_, mesesCurtos_; // case-folded, without a final "."
    QStringList palavrasIgnoradas_;         // day names and the words of the long date format
};
