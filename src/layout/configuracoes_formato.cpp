/*
 * Turns a QLocale into formatting settings: separators, date order, and month, weekday, AM/PM and
 * era names. It also rewrites the locale's Qt date and time formats as masks, where months are m,
 * minutes n, and any other letter or quoted text becomes a quoted literal.
 * ConfiguracoesFormatoProcesso builds these settings once for the whole process.
 */
#include "layout/configuracoes_formato.h"

namespace {

bool letraAscii(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Writes texto so that a date picture shows it as it is: ASCII letters and the characters
// with a meaning of their own go between single quotes, an apostrophe between double ones.
void acrescentarLiteral(QString &saida, QStringView texto)
{
    // Characters that need quotes gather in aberto so a run becomes one quoted piece. Once a run
    // is open, every character joins it until an apostrophe or the end; for example, " de " gives
    // " 'de '".
    QString aberto;
    const auto fechar = [&] {
        if (!aberto.isEmpty()) {
            saida += u'\'' + aberto + u'\'';
            aberto.clear();
        }
    };
    for (QChar c : texto) {
        if (c == u'\'') {
            fechar();
            // An apostrophe cannot sit inside single quotes, so the open run is closed first.
            saida += QStringLiteral("\"'\"");
        } else if (letraAscii(c) || c == u'/' || c == u':' || c == u'"' || !aberto.isEmpty()) {
            aberto += c;
        } else {
            saida += c;
        }
    }
    fechar();
}

qsizetype tamanhoSequencia(const QString &texto, qsizetype i)
{
    qsizetype fim = i + 1;
    while (fim < texto.size() && texto[fim] == texto[i])
        ++fim;
    return fim - i;
}

// The text of a quoted part of a Qt format starting at i (on the opening quote); i ends
// past the closing quote. Two quotes in a row stand for one.
QString textoCitadoQt(const QString &formato, qsizetype &i)
{
    QString texto;
    ++i;
    while (i < formato.size()) {
        if (formato[i] == u'\'') {
            // For example, 'o''clock' gives o'clock. Without a closing quote, the rest of the
            // format is taken as text.
            if (i + 1 < formato.size() && formato[i + 1] == u'\'') {
                texto += u'\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        texto += formato[i++];
    }
    return texto;
}

// The characters of a Qt format that are not quoted text.
QString foraDasAspas(const QString &formato)
{
    QString saida;
    for (qsizetype i = 0; i < formato.size();) {
        if (formato[i] == u'\'')
            textoCitadoQt(formato, i);
        else
            saida += formato[i++];
    }
    return saida;
}

// The first separator-like character of a Qt format outside quotes, or padrao.
QChar separadorDoFormato(const QString &formato, QChar padrao)
{
    // Quoted text is skipped. For example, dd.MM.yyyy gives '.', and d MMMM yyyy, which has only
    // spaces, gives padrao.
    for (QChar c : foraDasAspas(formato))
        if (!letraAscii(c) && (c.isPunct() || c.isSymbol()))
            return c;
    return padrao;
}

OrdemData ordemDoFormato(const QString &formato)
{
    const QString letras = foraDasAspas(formato);
    // Only the first d, M and y count: a year before both others wins, month before day gives
    // MesDiaAno, and anything else is DiaMesAno. For example, M/d/yy gives MesDiaAno.
    const qsizetype dia = letras.indexOf(u'd'), mes = letras.indexOf(u'M'), ano = letras.indexOf(u'y');
    if (ano >= 0 && (dia < 0 || ano < dia) && (mes < 0 || ano < mes))
        return OrdemData::AnoMesDia;
    if (mes >= 0 && dia >= 0 && mes < dia)
        return OrdemData::MesDiaAno;
    return OrdemData::DiaMesAno;
}

// Qt has no era names; these are the Gregorian ones of the common languages.
void definirEras(ConfiguracoesFormato &cfg, QLocale::Language idioma)
{
    static const struct {
        QLocale::Language idioma;
        const char16_t *curta, *longa;
    } eras[] = {
        {QLocale::Portuguese, u"d.C.", u"depois de Cristo"}, {QLocale::Spanish, u"d. C.", u"después de Cristo"},
        {QLocale::Italian, u"d.C.", u"dopo Cristo"},         {QLocale::French, u"ap. J.-C.", u"après Jésus-Christ"},
        {QLocale::German, u"n. Chr.", u"nach Christus"},
    };
    cfg.eraCurta = QStringLiteral("AD");
    cfg.eraLonga = QStringLiteral("Anno Domini");
    for (const auto &era : eras)
        if (era.idioma == idioma) {
            cfg.eraCurta = QString::fromUtf16(era.curta);
            cfg.eraLonga = QString::fromUtf16(era.longa);
        }
}

} // namespace

QString FormatoQtParaMascara(const QString &formatoQt, QChar separador, QChar marcador)
{
    QString saida;
    for (qsizetype i = 0; i < formatoQt.size();) {
        const QChar c = formatoQt[i];
        if (c == u'\'') {
            acrescentarLiteral(saida, textoCitadoQt(formatoQt, i));
            continue;
        }
        if (!letraAscii(c)) {
            // The locale's separator becomes the marker, and other non-letters are copied. For
            // example, dd.MM.yyyy with separator '.' and marker '/' gives dd/mm/yyyy.
            if (c == separador)
                saida += marcador;
            else
                acrescentarLiteral(saida, QStringView(formatoQt).sliced(i, 1));
            ++i;
            continue;
        }
        const qsizetype n = tamanhoSequencia(formatoQt, i);
        i += n;
        switch (c.unicode()) {
        case u'd':
            saida += QString(qMin<qsizetype>(n, 4), u'd');
            break;
        case u'M':
            // Qt's M (month) becomes mask m, which is why Qt's m (minutes) becomes n below.
            saida += QString(qMin<qsizetype>(n, 4), u'm');
            break;
        case u'y':
            saida += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
        case u'H':
            saida += QString(qMin<qsizetype>(n, 2), u'h');
            break;
        case u'm':
            saida += QString(qMin<qsizetype>(n, 2), u'n');
            break;
        case u's':
            saida += QString(qMin<qsizetype>(n, 2), u's');
            break;
        case u'z':
            saida += n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case u't':
            break; // the time zone: the masks have none
        case u'a':
        case u'A':
            // Qt's ap or AP is one code, so its p is consumed here rather than copied as a
            // literal. For example, "h:mm AP" gives "h:nn ampm".
            if (i < formatoQt.size() && (formatoQt[i] == u'p' || formatoQt[i] == u'P'))
                ++i;
            saida += QStringLiteral("ampm");
            break;
        default:
            // Other letters are kept as quoted literals, the whole run at once.
            acrescentarLiteral(saida, QStringView(formatoQt).sliced(i - n, n));
            break;
        }
    }
    // What the time zone leaves behind: "hh:nn:ss ", "hh:nn:ss ()".
    saida.remove(QStringLiteral("()"));
    // One replace pass turns three spaces into two, hence the loop. For example, "HH:mm:ss t"
    // becomes "hh:nn:ss " and, once trimmed below, "hh:nn:ss".
    while (saida.contains(QStringLiteral("  ")))
        saida.replace(QStringLiteral("  "), QStringLiteral(" "));
    while (saida.startsWith(u' '))
        saida.remove(0, 1);
    while (saida.endsWith(u' '))
        saida.chop(1);
    return saida;
}

ConfiguracoesFormato ConfiguracoesDoLocale(const QLocale &locale)
{
    ConfiguracoesFormato cfg;
    const QString decimal = locale.decimalPoint(), milhar = locale.groupSeparator();
    // Only the first character of each is kept; an empty one leaves the value ConfiguracoesFormato
    // starts with.
    if (!decimal.isEmpty())
        cfg.separadorDecimal = decimal[0];
    if (!milhar.isEmpty())
        cfg.separadorMilhar = milhar[0];

    const QString dataCurta = locale.dateFormat(QLocale::ShortFormat);
    const QString horaCurta = locale.timeFormat(QLocale::ShortFormat);
    // The separators come from the short formats, with / and : as fallbacks, and serve the long
    // formats too.
    cfg.separadorData = separadorDoFormato(dataCurta, u'/');
    cfg.separadorHora = separadorDoFormato(horaCurta, u':');
    cfg.ordemData = ordemDoFormato(dataCurta);
    cfg.formatoDataCurta = FormatoQtParaMascara(dataCurta, cfg.separadorData, u'/');
    cfg.formatoDataLonga = FormatoQtParaMascara(locale.dateFormat(QLocale::LongFormat), cfg.separadorData, u'/');
    cfg.formatoHoraCurta = FormatoQtParaMascara(horaCurta, cfg.separadorHora, u':');
    cfg.formatoHoraLonga = FormatoQtParaMascara(locale.timeFormat(QLocale::LongFormat), cfg.separadorHora, u':');

    for (int mes = 1; mes <= 12; ++mes) {
        cfg.mesesCurtos << locale.monthName(mes, QLocale::ShortFormat);
        cfg.mesesLongos << locale.monthName(mes, QLocale::LongFormat);
    }
    for (int dia : {7, 1, 2, 3, 4, 5, 6}) { // Qt counts from Monday
        cfg.diasCurtos << locale.dayName(dia, QLocale::ShortFormat);
        cfg.diasLongos << locale.dayName(dia, QLocale::LongFormat);
    }
    cfg.am = locale.amText();
    cfg.pm = locale.pmText();
    definirEras(cfg, locale.language());
    return cfg;
}

const ConfiguracoesFormato &ConfiguracoesFormatoProcesso()
{
    // Built on the first call from the default locale of that moment; later QLocale::setDefault
    // calls do not change it, so UsarPortuguesSemLocale must run first.
    static const ConfiguracoesFormato configuracoes = ConfiguracoesDoLocale(QLocale());
    return configuracoes;
}

void UsarPortuguesSemLocale()
{
    // Only when the system locale is C; the Brazilian Portuguese default then applies to every
    // QLocale() built afterwards.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
