// The first fields of a line, split without looking further, must be the first fields the
// full split gives, whatever the quotes do.
#include "processamento/divisor_inicial.h"

#include <QTest>

class TesteDivisorInicial : public QObject {
    Q_OBJECT
private slots:
    void iguais_aos_primeiros_da_divisao_completa_data()
    {
        QTest::addColumn<QByteArray>("linha");
        QTest::addColumn<char>("delimitador");
        QTest::newRow("simples") << QByteArray("1,Ana,Rio,RJ") << ',';
        QTest::newRow("citados com separador e aspas dobradas")
            << QByteArray("\"a,b\",\"diz \"\"oi\"\"\",\"5629,63\",x") << ',';
        QTest::newRow("aspas que nunca fecham") << QByteArray("\"abc,def,ghi") << ',';
        QTest::newRow("aspas abertas no meio") << QByteArray("a,\"b,c,d") << ',';
        QTest::newRow("lixo depois das aspas") << QByteArray("\"a\"b,c,\"d\"e\"f\",g") << ',';
        QTest::newRow("ultimo campo citado, sem fechar ou com aspas dentro") << QByteArray("a,\"b\"\"c\"") << ',';
        QTest::newRow("ultimo campo so aspas") << QByteArray("a;\"") << ';';
        QTest::newRow("aspas dobradas em sequencia") << QByteArray("\"\"\"\"\"\",\"\"\"\",x") << ',';
        QTest::newRow("separador no fim e linha vazia") << QByteArray("a|b|") << '|';
        QTest::newRow("vazia") << QByteArray() << ',';
        QTest::newRow("campos longos e UTF-8")
            << QByteArray("Lúcia Rodrigues Araújo\tMaceió de longe\t\"ção\tão\"\t01/01/1983") << '\t';
        QTest::newRow("tabulacao vertical vai para a divisao completa") << QByteArray("\"a\vb\",c\v,d") << ',';
        QTest::newRow("sem delimitador: a linha inteira") << QByteArray("\"a,b\",c") << '\0';
        // Delimiters are looked up 64 bytes at a time: fields and quotes across those edges.
        QByteArray longa;
        for (int i = 0; longa.size() < 300; ++i)
            longa += i % 5 == 2 ? "\"" + QByteArray(i, ';') + "\"\"x\";" : QByteArray(i % 7, 'a') + ";";
        QTest::newRow("linha longa") << longa << ';';
        QTest::newRow("linha longa sem o ultimo separador") << longa.chopped(1) << ';';
        QTest::newRow("citado longo ate o fim") << QByteArray("a;\"" + QByteArray(130, ';')) << ';';
    }
    void iguais_aos_primeiros_da_divisao_completa()
    {
        QFETCH(QByteArray, linha);
        QFETCH(char, delimitador);
        const std::string_view texto(linha.constData(), std::size_t(linha.size()));
        DivisorCampos completo;
        const std::vector<std::string_view> todos = completo.dividir(texto, delimitador);
        std::vector<std::string> esperados(todos.begin(), todos.end());
        for (std::size_t quantos = 0; quantos <= esperados.size() + 1; ++quantos) {
            DivisorInicial divisor(delimitador, quantos, linha.contains('\v'));
            for (int vez = 0; vez < 2; ++vez) { // the second call reuses the buffers
                const std::vector<std::string_view> &campos = divisor.dividir(texto);
                QVERIFY(campos.size() >= std::min(quantos, esperados.size()));
                for (std::size_t i = 0; i < std::min(quantos, esperados.size()); ++i)
                    QCOMPARE(QByteArray::fromStdString(std::string(campos[i])),
                             QByteArray::fromStdString(esperados[i]));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TesteDivisorInicial)
#include "teste_divisor_inicial.moc"
