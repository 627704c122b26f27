// Date masks: which values are read as dates and times, and how each picture writes them.
#include "apoio_mascaras.h"

#include <QDate>

// Each `_data` slot below fills rows through colunasCasos and caso, and its twin slot runs
// conferirResultado or conferirFalha on every row. Each passing row is therefore checked on both
// the QString entry point and the UTF-8 one.
class TesteMascaraData : public QObject {
    Q_OBJECT
private slots:
    void valores_aceitos_data()
    {
        colunasCasos();
        // The picture has every field down to milliseconds, so each row shows which date and time
        // parts were read from the value and which came out as zero.
        const QString completa = "dd/mm/yyyy hh:nn:ss.zzz";
        caso("data curta", completa, "15/03/2021", "15/03/2021 00:00:00.000");
        caso("data curta com hora", completa, "5/3/2021 14:30", "05/03/2021 14:30:00.000");
        caso("data curta com segundos", completa, "15/03/2021 14:30:15", "15/03/2021 14:30:15.000");
        // A two-digit year of 29 becomes 2029, while 30 in the next row becomes 1930.
        caso("ano de dois digitos, 20xx", completa, "15/03/29", "15/03/2029 00:00:00.000");
        caso("ano de dois digitos, 19xx", completa, "15/03/30", "15/03/1930 00:00:00.000");
        caso("hifens", completa, "15-03-2021", "15/03/2021 00:00:00.000");
        caso("pontos", completa, "15.03.2021", "15/03/2021 00:00:00.000");
        caso("ISO", completa, "2021-03-15", "15/03/2021 00:00:00.000");
        caso("ISO com T e milissegundos", completa, "2021-03-15T14:30:15.25", "15/03/2021 14:30:15.250");
        caso("ISO com espacos em volta", completa, "  2021-03-15  08:05  ", "15/03/2021 08:05:00.000");
        // A time with no date lands on day zero, 30/12/1899, the same date the serial number 0
        // gives below.
        caso("so a hora", completa, "14:30", "30/12/1899 14:30:00.000");
        caso("hora com pm", completa, "2:30 PM", "30/12/1899 14:30:00.000");
        caso("meia-noite com am", completa, "12:00 am", "30/12/1899 00:00:00.000");
        caso("mes por extenso", completa, "15 de março de 2021", "15/03/2021 00:00:00.000");
        caso("data longa", completa, "segunda-feira, 15 de março de 2021", "15/03/2021 00:00:00.000");
        caso("mes abreviado e hora", completa, "15/mar./2021 10:00", "15/03/2021 10:00:00.000");
        caso("mes em maiusculas", completa, "MARÇO 15, 2021", "15/03/2021 00:00:00.000");
        // A bare number is read as a count of days from 30/12/1899; 44270 days after it is
        // 15/03/2021.
        caso("numero de dias", completa, "44270", "15/03/2021 00:00:00.000");
        // The fraction, written with the pt_BR decimal comma, is the part of the day: 0,75 of 24
        // hours is 18:00.
        caso("dias com fracao", completa, "44270,75", "15/03/2021 18:00:00.000");
        // -1,25 gives 29/12/1899 06:00, so the whole part steps one day back from day zero while
        // the 0,25 still adds six hours forward.
        caso("dias negativos", completa, "-1,25", "29/12/1899 06:00:00.000");
        caso("dia zero", completa, "0", "30/12/1899 00:00:00.000");
        caso("29 de fevereiro bissexto", completa, "29/02/2024", "29/02/2024 00:00:00.000");
        caso("separador misturado", completa, "15/03-2021", "15/03/2021 00:00:00.000");
    }
    void valores_aceitos() { conferirResultado(); }

    // With only day and month the year is the current one, so the expected text is built from
    // today's date.
    void dia_e_mes_no_ano_corrente()
    {
        const QString ano = QString::number(QDate::currentDate().year());
        QCOMPARE(MascaraCompilada("dd/mm/yyyy", configuracoesPtBR()).aplicar(u"15/03"), "15/03/" + ano);
    }

    void valores_recusados_data()
    {
        colunasCasos();
        // Every refused date gives this one message whatever the cause, so these rows only tell
        // that the value failed.
        const QString mensagem = "Could not convert variant of type (UnicodeString) into type (Date)";
        caso("texto", "dd/mm/yyyy", "amanhã", mensagem);
        caso("29 de fevereiro nao bissexto", "dd/mm/yyyy", "29/02/2021", mensagem);
        caso("mes 13", "dd/mm/yyyy", "2021-13-01", mensagem);
        caso("hora 24", "dd/mm/yyyy", "24:00", mensagem);
        caso("minuto 60", "dd/mm/yyyy", "10:60", mensagem);
        caso("13 pm", "dd/mm/yyyy", "13:00 pm", mensagem);
        // Under pt_BR the decimal separator is a comma, so "12.5" is neither a day count nor a
        // date.
        caso("ponto decimal em pt_BR", "dd/mm/yyyy", "12.5", mensagem);
        caso("lixo depois da data", "dd/mm/yyyy", "15/03/2021 xyz", mensagem);
        // A day count past the year 9999 is refused, while 31/12/9999 itself is written in
        // pictures_data.
        caso("dias alem de 9999", "dd/mm/yyyy", "2958466", mensagem);
        // 31/04 does not exist, so the value fails even though the mask is yyyy-mm-dd and the
        // value is in day-first order.
        caso("31 de abril", "yyyy-mm-dd", "31/04/2021", mensagem);
        caso("dia com cinco digitos", "yyyy-mm-dd", "00015/03/2021", mensagem);
        caso("ano com cinco digitos", "yyyy-mm-dd", "15/03/20210", mensagem);
        // The rows named for ten characters have the length of dd/mm/yyyy, and each must still
        // fail when a separator, a digit count or a field is wrong.
        caso("dez caracteres, separador que nao e de data", "yyyy-mm-dd", "15x03x2021", mensagem);
        caso("dez algarismos", "yyyy-mm-dd", "1111111111", mensagem);
        caso("dez caracteres, mes 13", "yyyy-mm-dd", "15/13/2021", mensagem);
        caso("dez caracteres, dia zero", "yyyy-mm-dd", "00/01/2021", mensagem);
    }
    void valores_recusados() { conferirFalha(); }

    void pictures_data()
    {
        colunasCasos();
        // The fixed value falls on a Monday, so the day names below are those of segunda-feira.
        const QString segunda = "2021-03-15 14:05:09.007"; // a Monday
        caso("sem zeros", "d/m/yy", "2021-03-05", "5/3/21");
        // y writes the two-digit year like yy, while yyy and yyyyy write all four digits.
        caso("ano de um e de tres y", "y yyy yyyyy", segunda, "21 2021 2021");
        caso("nomes do dia", "ddd dddd aaa aaaa", segunda, "seg. segunda-feira seg. segunda-feira");
        caso("nomes do mes", "mmm mmmm mmmmmm", segunda, "mar. março março");
        // ddddd and dddddd write the short and long date formats of the settings.
        caso("datas das configuracoes", "ddddd|dddddd", segunda, "15/03/2021|segunda-feira, 15 de março de 2021");
        caso("horas das configuracoes", "dd|t|tt", segunda, "15|14:05|14:05:09");
        // c writes the short date and adds the long time only when the time is not midnight, as
        // the next row shows.
        caso("c com hora", "dd|c", segunda, "15|15/03/2021 14:05:09");
        caso("c a meia-noite", "dd|c", "2021-03-15", "15|15/03/2021");
        caso("c com texto depois", "dd|c'!'", "2021-03-15", "15|15/03/2021!");
        // A single letter writes without leading zeros: hour 14, minute 5, second 9, millisecond
        // 7.
        caso("h n s z sem zeros", "dd h n s z", segunda, "15 14 5 9 7");
        // zz writes two digits, and zzz and zzzz both write three.
        caso("z com dois e tres", "dd zz zzz zzzz", segunda, "15 07 007 007");
        // e writes the year, and g and gg write the era's short and long names in Portuguese.
        caso("eras", "dd e g gg", segunda, "15 2021 d.C. depois de Cristo");
        caso("separadores das configuracoes", "dd/mm hh:nn", segunda, "15/03 14:05");
        // A plain date under a mask of numbers and ASCII texts is written as bytes.
        caso("numeros de uma data simples", "yyyy-mm-dd hh:nn:ss", "5/3/0033", "0033-03-05 00:00:00");
        // The value has no time, so h writes 0.
        caso("numeros sem zeros de uma data simples", "d.m.yy h", "15/11/2021", "15.11.21 0");
        caso("numeros de largura fixa, ano de dois", "yy/mm/dd nn", "05/03/2007", "07/03/05 00");
        // Text outside ASCII between the number fields is still copied as it stands.
        caso("texto nao ASCII entre numeros", "yyyy'年'mm", "15/03/2021", "2021年03");
        caso("dez caracteres separados por espacos", "yyyy-mm-dd", "15 03 2021", "2021-03-15");
        caso("ultimo dia do ultimo ano", "yyyy-mm-dd", "31/12/9999", "9999-12-31");
        // Either kind of quote makes its text literal, so the quoted mm and yyyy are not read as
        // month and year.
        caso("texto entre aspas", "dd \"mm\" 'yyyy' mm", segunda, "15 mm yyyy 03");
        // A quote that is never closed runs to the end of the mask.
        caso("aspa sem fechar", "dd 'mm", segunda, "15 mm");
        caso("outros caracteres", "dd#mm?yyyy", segunda, "15#03?2021");
        // Uppercase letters are the same specifiers, and MM right after HH is the minute, 05.
        caso("maiusculas em qualquer letra", "DD/mm/YYYY HH:MM", segunda, "15/03/2021 14:05");
        // The brackets are copied as text because the mask counts as a date mask (see the "[dd]"
        // row of classificacao).
        caso("colchetes e dd", "[dd]", segunda, "[15]");
    }
    void pictures() { conferirResultado(); }

    // "m" right after an hour is the minute; only letters break that link.
    // A run of one letter is one specifier whatever the case of each letter.
    void caixa_misturada_data()
    {
        colunasCasos();
        const QString segunda = "2021-03-15 14:05:09.007";
        // A run of one letter is one specifier, so Dd and dD both write the two-digit day.
        caso("Dd e dD", "Dd/dD/mm", segunda, "15/15/03");
        caso("dDd e DddD", "dDd DddD yy", segunda, "seg. segunda-feira 21");
        caso("Mm mes", "Mm/dd", segunda, "03/15");
        caso("MmM e mMmM", "MmM mMmM dd", segunda, "mar. março 15");
        caso("Yy e yYyY", "Yy yYyY dd", segunda, "21 2021 15");
        caso("Hh e Nn", "Hh:Nn dd", segunda, "14:05 15");
        caso("hH e mM minuto", "hH:mM dd", segunda, "14:05 15");
        caso("Ss", "Ss dd", segunda, "09 15");
        caso("zZ e ZzZ", "zZ ZzZ dd", segunda, "07 007 15");
        // Am/Pm writes the afternoon half in the mask's own case, and the hour before it switches
        // to the 12-hour clock: 14 becomes 02.
        caso("Am/Pm", "dd Hh Am/Pm", segunda, "15 02 Pm");
        // A/p writes the half as the mask spells it, here the lowercase p.
        caso("A/p", "dd h A/p", segunda, "15 2 p");
        // AmPm in any case writes the settings' text, PM.
        caso("AmPm", "dd hh AmPm", segunda, "15 02 PM");
    }
    void caixa_misturada() { conferirResultado(); }

    void mes_ou_minuto_data()
    {
        colunasCasos();
        const QString valor = "2021-03-15 14:05";
        caso("hh:mm", "hh:mm", valor, "14:05");
        // After the hour, mm is the minute; the second mm, after dd, is the month.
        caso("hh:mm dd/mm", "hh:mm dd/mm", valor, "14:05 15/03");
        // Quoted text does not break the link, so mm after 'h' is still the minute.
        caso("texto entre aspas nao conta", "hh'h'mm", valor, "14h05");
        // A point is not a letter, so m after h is the minute, 5.
        caso("caractere que nao e letra", "dd h.m", valor, "15 14.5");
        // The letter x breaks the link and mm goes back to the month, 03.
        caso("letra no meio volta ao mes", "hh x mm", valor, "14 x 03");
        caso("mm antes da hora e mes", "mm hh", valor, "03 14");
        // Written together, hh followed by mM still gives the minute: 1405.
        caso("hm sem separador", "dd hhmM", valor, "15 1405");
        // With dd in it the mask is a date mask, so nn writes the minute; hh:nn alone is an edit
        // mask.
        caso("hh:nn com dd e edicao nao", "dd hh:nn", valor, "15 14:05");
    }
    void mes_ou_minuto() { conferirResultado(); }

    void relogio_de_12_horas_data()
    {
        colunasCasos();
        caso("am/pm minusculo", "dd h:nn am/pm", "2021-03-15 14:05", "15 2:05 pm");
        // Midnight on the 12-hour clock is 12 AM, not 00.
        caso("AM/PM maiusculo a meia-noite", "dd hh AM/PM", "2021-03-15 00:30", "15 12 AM");
        caso("a/p de manha", "h a/p dd", "2021-03-15 09:00", "9 a 15");
        caso("ampm do locale", "dd hh ampm", "2021-03-15 15:00", "15 03 PM");
        // Noon is 12 pm.
        caso("meio-dia", "dd h am/pm", "2021-03-15 12:00", "15 12 pm");
        // Only the hour before am/pm switches to the 12-hour clock: the first hh stays 15, the
        // second becomes 03.
        caso("am/pm depois de outra hora", "dd hh hh am/pm", "2021-03-15 15:00", "15 15 03 pm");
        // A day name between them does not stop the hour from turning into the 12-hour form before
        // am/pm.
        caso("aaa antes do am/pm", "dd hh aaa am/pm", "2021-03-15 15:00", "15 15 seg. pm");
        // Quoted am/pm is plain text, so the hours stay on the 24-hour clock.
        caso("am/pm entre aspas nao conta", "dd hh 'am/pm'", "2021-03-15 15:00", "15 15 am/pm");
    }
    void relogio_de_12_horas() { conferirResultado(); }
};

QTEST_APPLESS_MAIN(TesteMascaraData)
#include "teste_mascara_data.moc"
