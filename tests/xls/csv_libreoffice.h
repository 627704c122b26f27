#pragma once
// Reading back the CSV files LibreOffice exports, for the tests that compare with it.

#include <QString>
#include <QStringList>
#include <vector>

// CSV as LibreOffice writes it: ',' between fields, '"' around fields that need it
// (doubled inside), records ending in LF; quoted fields may hold line breaks.
inline std::vector<QStringList> lerCsv(const QString &texto)
{
    std::vector<QStringList> linhas;
    QStringList atual;
    QString campo;
    bool aspas = false, algo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar ch = texto[i];
        if (aspas) {
            if (ch == u'"' && i + 1 < texto.size() && texto[i + 1] == u'"') {
                campo += u'"';
                ++i;
            } else if (ch == u'"') {
                aspas = false;
            } else {
                campo += ch;
            }
        } else if (ch == u'"') {
            aspas = true;
            algo = true;
        } else if (ch == u',') {
            atual << campo;
            campo.clear();
            algo = true;
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n')
                ++i;
            atual << campo;
            linhas.push_back(atual);
            atual.clear();
            campo.clear();
            algo = false;
        } else {
            campo += ch;
            algo = true;
        }
    }
    if (algo || !campo.isEmpty()) {
        atual << campo;
        linhas.push_back(atual);
    }
    return linhas;
}
