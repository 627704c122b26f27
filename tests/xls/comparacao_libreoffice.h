#pragma once
// A sheet as this program reads it against LibreOffice Calc's CSV export of the same file
// "as shown" in Brazilian Portuguese, run live.
//
// Comparison rules, the same for both sides: leading and trailing characters <= 0x20 are
// removed and line breaks (CR LF, CR) become LF; a cell missing on one side is empty.

#include "csv_libreoffice.h"
#include "xls/leitor_xls.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <map>

struct ExportacaoCsv {
    bool sofficeInstalado = true;
    QString erro; // empty: every file was exported
};

// Exports the first sheet of each file to pastaCsv/NAME.csv in one soffice run, with its
// profile and home in trabalho.
inline ExportacaoCsv exportarCsvComoMostrado(const QString &trabalho, const QStringList &arquivos,
                                             const QString &pastaCsv)
{
    ExportacaoCsv r;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        r.sofficeInstalado = false;
        r.erro = QStringLiteral("soffice (LibreOffice) não está instalado");
        return r;
    }
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + trabalho + QStringLiteral("/perfil"),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     // ',' '"' UTF-8, from line 1, pt_BR, cell contents as shown
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1046,false,true,true"),
                     QStringLiteral("--outdir"), pastaCsv};
    args << arquivos;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), trabalho);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, args);
    if (!p.waitForFinished(600000))
        r.erro = QStringLiteral("soffice não terminou em 10 minutos");
    else if (p.exitCode() != 0)
        r.erro = QString::fromUtf8(p.readAll());
    return r;
}

inline QString normalizarCelula(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    qsizetype i = 0, f = s.size();
    while (i < f && s[i].unicode() <= 0x20)
        ++i;
    while (f > i && s[f - 1].unicode() <= 0x20)
        --f;
    return s.mid(i, f - i);
}

// Cells where f differs from the CSV LibreOffice exported for arquivo into pastaCsv;
// deliberadas (row, column from 0) replace LibreOffice's text where this program
// deliberately shows another.
inline QStringList diferencasComLibreOffice(const xls::FolhaLida &f, const QString &pastaCsv, const QString &arquivo,
                                            const std::map<std::pair<int, int>, QString> &deliberadas)
{
    QFile csv(pastaCsv + u'/' + QFileInfo(arquivo).completeBaseName() + QStringLiteral(".csv"));
    if (!csv.open(QIODevice::ReadOnly))
        return {QStringLiteral("sem o CSV ") + csv.fileName()};
    const auto esperado = lerCsv(QString::fromUtf8(csv.readAll()));
    int colunasCsv = 0;
    for (const QStringList &l : esperado)
        colunasCsv = std::max(colunasCsv, int(l.size()));
    QStringList diferencas;
    const int linhas = std::max(f.linhas, int(esperado.size()));
    const int colunas = std::max(f.colunas, colunasCsv);
    for (int r = 0; r < linhas; ++r)
        for (int c = 0; c < colunas; ++c) {
            const QString nosso = r < f.linhas && c < f.colunas ? normalizarCelula(f.texto(r, c)) : QString();
            QString deles =
                r < int(esperado.size()) && c < esperado[r].size() ? normalizarCelula(esperado[r][c]) : QString();
            if (auto d = deliberadas.find({r, c}); d != deliberadas.end())
                deles = d->second;
            if (nosso != deles)
                diferencas
                    << QStringLiteral("L%1C%2: lido «%3», LibreOffice «%4»").arg(r + 1).arg(c + 1).arg(nosso, deles);
        }
    return diferencas;
}
