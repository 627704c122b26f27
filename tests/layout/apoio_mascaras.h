#pragma once
// What the mask tests share: the Portuguese (Brazil) settings, whatever the machine's
// locale, and tables of mask, value and expected result or failure message.

#include "layout/mascara_formatacao.h"

#include <QTest>

inline const ConfiguracoesFormato &configuracoesPtBR()
{
    static const ConfiguracoesFormato cfg = ConfiguracoesDoLocale(QLocale(QStringLiteral("pt_BR")));
    return cfg;
}

inline void colunasCasos()
{
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");
}

inline void caso(const char *nome, const QString &mascara, const QString &valor, const QString &esperado)
{
    QTest::newRow(nome) << mascara << valor << esperado;
}

// The row's mask on its value gives `esperado`.
inline void conferirResultado()
{
    QFETCH(QString, mascara);
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    const MascaraCompilada compilada(mascara, configuracoesPtBR());
    try {
        QCOMPARE(compilada.aplicar(valor), esperado);
        // The UTF-8 entry point (with its byte fast paths) writes the same text.
        std::string utf8 = "texto anterior";
        compilada.aplicarUtf8(valor.toStdString(), utf8);
        QCOMPARE(QString::fromStdString(utf8), esperado);
    } catch (const ErroFormatacao &erro) {
        QFAIL(qPrintable(QStringLiteral("falhou: ") + erro.mensagem()));
    }
}

// The row's mask on its value fails with the message `esperado`.
inline void conferirFalha()
{
    QFETCH(QString, mascara);
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    const MascaraCompilada compilada(mascara, configuracoesPtBR()); // analysing never fails
    try {
        const QString resultado = compilada.aplicar(valor);
        QFAIL(qPrintable(QStringLiteral("deu resultado: ") + resultado));
    } catch (const ErroFormatacao &erro) {
        QCOMPARE(erro.mensagem(), esperado);
        QCOMPARE(QString::fromUtf8(erro.what()), esperado);
    }
    try {
        std::string utf8;
        compilada.aplicarUtf8(valor.toStdString(), utf8);
        QFAIL(qPrintable(QStringLiteral("deu resultado em UTF-8: ") + QString::fromStdString(utf8)));
    } catch (const ErroFormatacao &erro) {
        QCOMPARE(erro.mensagem(), esperado);
    }
}
