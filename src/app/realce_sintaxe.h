#pragma once
// Colouring of the input and output memos: one highlighter, two schemes (SQL and XML).

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

struct EsquemaRealce {
    struct Delimitado {
        QString abre, fecha; // fecha empty: runs to the end of the line
        QTextCharFormat formato;
    };
    QStringList palavrasChave;
    Qt::CaseSensitivity caixa = Qt::CaseSensitive;
    QTextCharFormat formatoPalavraChave, formatoNumero, formatoSimbolo;
    QString simbolos;
    std::vector<Delimitado> delimitados; // strings and comments, earliest match wins

    static EsquemaRealce sql();
    static EsquemaRealce xml();
};

class RealceSintaxe : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit RealceSintaxe(QTextDocument *documento, EsquemaRealce esquema);
    void usarEsquema(EsquemaRealce esquema);
    const EsquemaRealce &esquema() const { return esquema_; }

protected:
    void highlightBlock(const QString &texto) override;

private:
    EsquemaRealce esquema_;
    QRegularExpression palavras_;
    QRegularExpression numeros_{QStringLiteral("\\b\\d+(?:[.,]\\d+)?\\b")};
};
