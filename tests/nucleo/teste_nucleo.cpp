// The base of the program's errors and the shared text helpers.
#include "nucleo/erro.h"
#include "nucleo/texto_ascii.h"
#include "nucleo/texto_json.h"

#include <QTest>
#include <new>

class TesteNucleo : public QObject {
    Q_OBJECT
private slots:
    // The text a failure shows: the program's own message, the one text for memory, what()
    // of anything else; nothing when the step went well.
    void falhaDoPasso()
    {
        QCOMPARE(FalhaDoPasso([] {}), QString());
        QVERIFY(FalhaDoPasso([] {}).isNull());
        QCOMPARE(FalhaDoPasso([] { throw ErroPlandora(CodigoErro::Entrada, QStringLiteral("Arquivo não lido: ç")); }),
                 QString("Arquivo não lido: ç"));
        QCOMPARE(FalhaDoPasso([] { throw std::bad_alloc(); }),
                 QString("Memória insuficiente para concluir a operação."));
        QCOMPARE(FalhaDoPasso([] { throw std::runtime_error("falhou"); }), QString("falhou"));
        const ErroPlandora erro(CodigoErro::Dados, QStringLiteral("sem conexão"));
        QCOMPARE(erro.codigo(), CodigoErro::Dados);
        QCOMPARE(QString::fromUtf8(erro.what()), erro.mensagem());
    }

    void textoJson_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("vazio") << QByteArray() << QByteArray("\"\"");
        QTest::newRow("simples e UTF-8") << QByteArray("São Paulo") << QByteArray("\"São Paulo\"");
        QTest::newRow("aspas e barra") << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("formas curtas") << QByteArray("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("outros controles") << QByteArray("\x01\x1f\x7f", 3) << QByteArray("\"\\u0001\\u001f\x7f\"");
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("\"a\\u0000b\"");
        // The first 8 bytes go by the fast path; the escape falls in the second block.
        QTest::newRow("escape depois de 8 bytes") << QByteArray("12345678901\"") << QByteArray("\"12345678901\\\"\"");
        // After an escape the copy goes on 8 bytes at a time from the next byte.
        QTest::newRow("varios escapes num bloco")
            << QByteArray("a\"b\\c\nd\te\"fghijklm\\") << QByteArray("\"a\\\"b\\\\c\\nd\\te\\\"fghijklm\\\\\"");
        QTest::newRow("escape no fim do bloco e na cauda")
            << QByteArray("1234567\"12\\") << QByteArray("\"1234567\\\"12\\\\\"");
        // The last 2 to 7 bytes are read in pieces of 4, 2 and 1 into one word.
        QTest::newRow("cauda de 7 sem escape") << QByteArray("S\xC3\xA3o Lu") << QByteArray("\"S\xC3\xA3o Lu\"");
        QTest::newRow("cauda com escape no ultimo byte") << QByteArray("12345\t") << QByteArray("\"12345\\t\"");
        QTest::newRow("um byte") << QByteArray("\\") << QByteArray("\"\\\\\"");
        // A control byte borrows from the byte above it; a space there must stay a space.
        QTest::newRow("espaco depois de controle")
            << QByteArray("\x01 \x1f abcdefgh", 12) << QByteArray("\"\\u0001 \\u001f abcdefgh\"");
        QTest::newRow("bytes altos, mesmo invalidos, passam") << QByteArray("\xff\xfe\x80S\xC3\xA3o\"\x7f"
                                                                            "12345678")
                                                              << QByteArray("\"\xff\xfe\x80S\xC3\xA3o\\\"\x7f"
                                                                            "12345678\"");
    }
    void textoJson()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QByteArray, esperado);
        std::string saida = "x";
        EscreverTextoJson(saida, std::string_view(texto.constData(), std::size_t(texto.size())));
        QCOMPARE(QByteArray::fromStdString(saida), "x" + esperado);
    }

    // A text longer than the pieces it is escaped in comes out whole, escapes included.
    void textoJsonLongo()
    {
        std::string texto(200000, 'a');
        for (std::size_t i = 0; i < texto.size(); i += 65535)
            texto[i] = '\n';
        std::string esperado = "\"";
        for (const char c : texto)
            esperado += c == '\n' ? std::string("\\n") : std::string(1, c);
        esperado += '"';
        std::string saida;
        EscreverTextoJson(saida, texto);
        QVERIFY(saida == esperado);
    }

    void ascii()
    {
        QCOMPARE(MinusculaAscii('A'), 'a');
        QCOMPARE(MinusculaAscii('Z'), 'z');
        QCOMPARE(MinusculaAscii('['), '[');
        QCOMPARE(MinusculaAscii(char32_t(U'É')), char32_t(U'É'));
        QCOMPARE(MaiusculaAscii(u'a'), u'A');
        QCOMPARE(MaiusculaAscii(u'{'), u'{');
        const std::string_view t = "a\r\nb\rc\n";
        QCOMPARE(DepoisDaQuebra(t, 1), std::size_t(3));
        QCOMPARE(DepoisDaQuebra(t, 4), std::size_t(5));
        QVERIFY(!TerminaLinha(t, 1));
        QVERIFY(TerminaLinha(t, 2));
        QVERIFY(TerminaLinha(t, 4));
        QVERIFY(TerminaLinha(t, 6));
    }
};

QTEST_APPLESS_MAIN(TesteNucleo)
#include "teste_nucleo.moc"
