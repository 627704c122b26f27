#pragma once
// The number and date settings that the formatting masks read and write with: separators,
// date and time formats, month and day names. One set serves the whole process; it is
// taken from the locale the first time it is needed and never changes afterwards.

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

// The order of day, month and year in the short date format.
enum class OrdemData {
    DiaMesAno,
    MesDiaAno,
    AnoMesDia
};

struct ConfiguracoesFormato {
    QChar separadorDecimal = u'.', separadorMilhar = u',', separadorData = u'/', separadorHora = u':';
    // In the picture language of the date masks: "dd/mm/yyyy", "hh:nn:ss", where "/" and
    // ":" stand for the separators above and quoted text is written as it is.
    QString formatoDataCurta, formatoDataLonga, formatoHoraCurta, formatoHoraLonga;
    QStringList mesesCurtos, mesesLongos; // January first, 12 names
    QStringList diasCurtos, diasLongos;   // Sunday first, 7 names
    QString am, pm;
    QString eraCurta, eraLonga; // the name of the current era, abbreviated and in full
    OrdemData ordemData = OrdemData::DiaMesAno;
};

ConfiguracoesFormato ConfiguracoesDoLocale(const QLocale &locale);

// Called at the start of each program: under the C or POSIX locale (servers, containers,
// fresh machines) the program's settings are those of Portuguese (Brazil), so that it never
// writes "19 de February"; a real locale chosen by the user stays.
void UsarPortuguesSemLocale();

// Process-wide, read once from QLocale() (the system locale unless the program called
// QLocale::setDefault before the first use, as `plandora-lote --locale` does) and never changed.
const ConfiguracoesFormato &ConfiguracoesFormatoProcesso();

// A date or time format of Qt ("dd/MM/yyyy", "h:mm:ss AP t") in the picture language of
// the date masks ("dd/mm/yyyy", "h:nn:ss ampm"): the time zone is left out, the given
// separator becomes "/" (dates) or ":" (times) and other literal text is quoted.
QString FormatoQtParaMascara(const QString &formatoQt, QChar separador, QChar marcador);
