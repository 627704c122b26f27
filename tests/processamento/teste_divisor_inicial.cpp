// The splitters that take shortcuts must give the fields the full split gives, whatever the
// quotes do: the first fields of a line split without looking further, and every line of a
// block split from its masks.
#include "processamento/divisor_de_bloco.h"
#include "processamento/divisor_inicial.h"
#include "entrada/leitura_texto.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The lines of bloco as ParaCadaLinha and DivisorCampos give them, then as DivisorDeBloco
// does; both its ways (the fields and the count) must agree.
void conferirBloco(const QByteArray &bytes, char delimitador)
{
    const std::string_view bloco(bytes.constData(), std::size_t(bytes.size()));
    std::vector<std::vector<std::string>> esperadas;
    DivisorCampos completo;
    ParaCadaLinha(bloco, [&](std::string_view linha) {
        const auto &campos = completo.dividir(linha, delimitador);
        esperadas.emplace_back(campos.begin(), campos.end());
    });
    std::vector<std::vector<std::string>> obtidas;
    DivisorDeBloco divisor(bloco, delimitador, true);
    bool especiaisCertos = true;
    divisor.paraCadaLinha([&](const std::vector<std::string_view> &campos) {
        obtidas.emplace_back(campos.begin(), campos.end());
        // A field reported free of special bytes must be one, and lie in the block.
        for (std::size_t i = 0; i < campos.size(); ++i) {
            const std::string_view campo = campos[i];
            const bool noBloco =
                campo.data() >= bloco.data() && campo.data() + campo.size() <= bloco.data() + bloco.size();
            const bool limpo = std::none_of(campo.begin(), campo.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
            });
            const bool dito = divisor.camposSemEspeciais()[i] != 0;
            especiaisCertos = especiaisCertos && (!dito || ((noBloco || campo.empty()) && limpo));
        }
    });
    QVERIFY2(obtidas == esperadas, bytes.toPercentEncoding().constData());
    QVERIFY2(especiaisCertos, bytes.toPercentEncoding().constData());
    std::size_t mais = 0;
    for (const auto &linha : esperadas)
        mais = std::max(mais, linha.size());
    const DivisorDeBloco::Contagem contagem = DivisorDeBloco(bloco, delimitador).contar();
    QCOMPARE(contagem.linhas, esperadas.size());
    QCOMPARE(contagem.maisCampos, mais);
}

} // namespace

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

    // Each line of the table alone, among other lines, and past the first 64-byte word.
    void bloco_igual_a_divisao_linha_a_linha_data() { iguais_aos_primeiros_da_divisao_completa_data(); }
    void bloco_igual_a_divisao_linha_a_linha()
    {
        QFETCH(QByteArray, linha);
        QFETCH(char, delimitador);
        conferirBloco(linha, delimitador);
        conferirBloco("x\r\n" + linha + "\n" + linha + "\r" + QByteArray(61, 'y') + linha + "\r\n", delimitador);
    }

    // Fields that need no escaping are told apart: plain or quoted, not undoubled, with no
    // backslash or control byte.
    void campos_sem_especiais()
    {
        const std::string_view bloco = "1,Ana,\"Rio, RJ\",\"diz \"\"oi\"\"\",a\\b,\x01,\n";
        for (const bool comEspeciais : {true, false}) {
            DivisorDeBloco divisor(bloco, ',', comEspeciais);
            std::vector<uint8_t> ditos;
            divisor.paraCadaLinha([&](const std::vector<std::string_view> &) { ditos = divisor.camposSemEspeciais(); });
            const std::vector<uint8_t> esperados =
                comEspeciais ? std::vector<uint8_t>{1, 1, 1, 0, 0, 0} : std::vector<uint8_t>(6, 0);
            QCOMPARE(ditos, esperados);
        }
    }

    // Random blocks of the bytes that matter, across word boundaries, CR or not.
    void bloco_aleatorio()
    {
        QRandomGenerator gerador(20261213);
        static const char kBytes[] = {'a',  'b',  ',', ',', '"',  '"',    '"',   '\n',
                                      '\r', '\v', ' ', ';', '\\', '\x01', '\xC3'};
        for (int vez = 0; vez < 3000; ++vez) {
            DivisorDeBloco::usarSoSse2(vez % 2 == 1); // both ways of making the masks
            QByteArray bloco(int(gerador.bounded(400)), '\0');
            const int bytes = vez % 3 == 0 ? 8 : int(sizeof kBytes); // a third with neither CR nor VT
            for (char &c : bloco)
                c = kBytes[gerador.bounded(bytes)];
            conferirBloco(bloco, vez % 5 == 0 ? '\0' : ',');
            if (QTest::currentTestFailed())
                break;
        }
        DivisorDeBloco::usarSoSse2(false);
    }
};

QTEST_APPLESS_MAIN(TesteDivisorInicial)
#include "teste_divisor_inicial.moc"
