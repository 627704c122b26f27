// Converting delimited text straight from the file must give, byte for byte, what the
// window gives: loading it into the grid and running the mapping plan over the grid.
#include "processamento/conversao_direta.h"
#include "processamento/geracao_plano.h"
#include "grade_de_teste.h"
#include "entrada/texto_delimitado.h"

#include <QBuffer>
#include <QTest>

using Linhas = std::vector<QStringList>;
// Registers the list of mapping rows as a type the QTest data tables can hold; addColumn<Linhas>
// and QFETCH(Linhas, …) below need it.
Q_DECLARE_METATYPE(Linhas)

namespace {
// Everything one conversion leaves behind: the bytes written, whether writing stopped at a value
// outside the code page, and the message of a caught error. Two outcomes are equal only when all
// three match.
struct Saida {
    QByteArray bytes;
    bool foraDaPagina = false;
    QString erro;
    bool operator==(const Saida &o) const
    {
        return bytes == o.bytes && foraDaPagina == o.foraDaPagina && erro == o.erro;
    }
};

// Runs a writer against a buffer that fills saida.bytes directly, so bytes written before an
// exception are still kept and compared.
template <typename Escrever>
Saida gravar(Escrever &&escrever)
{
    Saida saida;
    QBuffer buffer(&saida.bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        // A writer returns a DesfechoGravacao; only ForaDaPagina sets the flag, and any other
        // outcome leaves it false.
        saida.foraDaPagina = escrever(buffer) == DesfechoGravacao::ForaDaPagina;
    } catch (const ErroProcessamento &e) {
        saida.erro = e.mensagem();
    } catch (const ErroFormatacao &e) {
        saida.erro = e.mensagem();
    }
    return saida;
}

// The window's path: the whole text is loaded into a grid, a plan is built from the grid's column
// names and the mapping, and the plan's rows are written.
Saida pelaGrade(const QByteArray &texto, const TabelaMapeamento &config, const ParametrosSaida &p, bool semCabecalho)
{
    return gravar([&](QIODevice &destino) {
        GridDados grade;
        // The notices this load returns are dropped here;
        // aspas_sem_fechamento_avisadas_como_na_grade compares them on their own.
        CarregarTextoDelimitadoDeTexto(grade, std::string_view(texto.constData(), std::size_t(texto.size())));
        const PlanoMapeamento plano(NomesDaGrade(grade), config);
        return GravarLinhasDoPlano(p, config, {grade, plano, semCabecalho}, destino, false);
    });
}

// The direct path: the same bytes converted without a grid, read janela bytes at a time. Only the
// outcome is kept, not the notices.
Saida direta(const QByteArray &texto, const TabelaMapeamento &config, const ParametrosSaida &p, bool semCabecalho,
             std::size_t janela)
{
    return gravar([&](QIODevice &destino) {
        const FonteTexto fonte = FonteTexto::DoTexto(std::string_view(texto.constData(), std::size_t(texto.size())));
        return ConverterTextoDireto(fonte, config, p, destino, {semCabecalho, false, janela}).desfecho;
    });
}

// Windows that put a window's edge everywhere in a small text, and the size runs use.
std::vector<std::size_t> janelasPara(const QByteArray &texto)
{
    // Above 1 MiB (1 << 20 bytes) only two windows are run: the odd size 100003, so edges fall at
    // uneven offsets, and the run's own size. This keeps the number of passes over the
    // multi-megabyte inputs small.
    if (texto.size() > 1 << 20)
        return {100'003, kJanelaLeitura};
    // A window of 1 puts an edge after every byte, and 7 puts edges at uneven offsets. 64 matches
    // the word size the splitters read at a time, and kJanelaLeitura is the size real runs use.
    return {1, 7, 64, kJanelaLeitura};
}
} // namespace

class TesteConversaoDireta : public QObject {
    Q_OBJECT
    // Every output option, both ways, for the current data row.
    static void compararOsDoisCaminhos()
    {
        QFETCH(QByteArray, texto);
        QFETCH(Linhas, mapeamento);
        const TabelaMapeamento config = configDe(mapeamento);
        // The mapping must qualify for direct conversion; otherwise this test would not exercise
        // the direct path.
        QVERIFY(ConversaoDiretaPossivel(config));
        // 2 formats × 3 quote choices × 2 × 2 gives 24 parameter sets, each checked against every
        // window size.
        for (const FormatoSaida formato : {FormatoSaida::Texto, FormatoSaida::Sql})
            for (const QString delimitador : {"", "'", "\""})
                for (const bool incluirCampos : {false, true})
                    for (const bool semCabecalho : {false, true}) {
                        // The field separator changes with the quote. A double quote pairs with
                        // "|", for example, while "" and "'" pair with ",".
                        const ParametrosSaida p{delimitador == "\"" ? "|" : ",", delimitador, formato, "t",
                                                incluirCampos};
                        // The grid path has no window, so its output is computed once per
                        // parameter set and reused for every window.
                        const Saida esperada = pelaGrade(texto, config, p, semCabecalho);
                        for (const std::size_t janela : janelasPara(texto)) {
                            const Saida obtida = direta(texto, config, p, semCabecalho, janela);
                            // QCOMPARE reports only the differing values, so the combination that
                            // failed is printed first.
                            if (!(obtida == esperada))
                                qWarning() << CodigoFormato(formato) << delimitador << incluirCampos << semCabecalho
                                           << janela;
                            // The error is compared first, then the flag, then the bytes. A
                            // differing error usually explains differing bytes, so it is the first
                            // mismatch reported.
                            QCOMPARE(obtida.erro, esperada.erro);
                            QCOMPARE(obtida.foraDaPagina, esperada.foraDaPagina);
                            QCOMPARE(obtida.bytes, esperada.bytes);
                        }
                    }
    }

private slots:
    void igual_a_grade_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<Linhas>("mapeamento");
        // The shared input has CR LF endings, a quoted field holding the separator, and a quoted
        // field holding an apostrophe.
        const QByteArray pessoas = "nome,idade,cidade\r\nAna,30,Rio\r\n\"Bruno, Jr\",25,\"O'Neil\"\r\n";
        QTest::newRow("constante, ordem, maiusculas, nomes")
            << pessoas << Linhas{{"[NOVO]", "pais", "", "Brasil"}, {"idade", "anos"}, {"nome", "NOME", "", ">"}};
        QTest::newRow("duas colunas novas e [novo] minusculo")
            << pessoas
            << Linhas{{"[NOVO]", "a", "x"}, {"[NOVO]", "b", "", "k"}, {"[novo]", "c", "abc", ">"}, {"cidade", "c"}};
        QTest::newRow("valores que a mascara nao aceita: vale a primeira falha coluna a coluna")
            << QByteArray("a,b\n1,x\ny,01/02/2020\n") << Linhas{{"a", "a", "", "[0]"}, {"b", "b", "", "dd/mm/yyyy"}};
        QTest::newRow("mascara que nao funciona") << pessoas << Linhas{{"nome", "n"}, {"idade", "i", "", "[0]/x"}};
        QTest::newRow("nome repetido e renomeado para o de uma linha seguinte")
            << QByteArray("a;a;b\n1;2;3\n4;5;6\n") << Linhas{{"a", "b", "", ">"}, {"b", "a", "", "<"}, {"a", "z"}};
        QTest::newRow("duas mascaras na mesma coluna")
            << QByteArray("v\n12\n7\n") << Linhas{{"v", "v", "", "[0.00]"}, {"v", "w", "", "[#0.0]/10"}};
        QTest::newRow("registros mais curtos, mais longos, vazios, VT")
            << QByteArray("a|b\nx\n\ny|z|sobra\n\"q\vr\"|'s'\n") << Linhas{{"b", "B"}, {"a", "A"}};
        QTest::newRow("varios campos reescritos na mesma linha") << QByteArray(
            "\"a\"\"1\",\"b\"\"2\",\"c\"\"3\",\"d\"\"4\",\"e\"\"5\",f\n\"1\"\"\",\"2\"\"\",\"3\"\"\",\"4\"\"\",5,6\n")
                                                                 << Linhas{{"a\"1", "a"}, {"e\"5", "e"}, {"d\"4", "d"}};
        QTest::newRow("aspas que cercam o valor e caixa com acentos")
            << QByteArray("nome;medida\n'Lúcia Araújo';12\"\n\"ıß 'x\";'abc\"\n\"\"\"\";'\n")
            << Linhas{{"nome", "N", "", ">"}, {"nome", "n", "", "<"}, {"medida", "m"}};
        // The file holds only a header with no line break, so there are no records, and a new
        // column carries a constant.
        QTest::newRow("so cabecalho") << QByteArray("a,b") << Linhas{{"b", "b"}, {"[NOVO]", "n", "", "k"}};
        QTest::newRow("campo que a entrada nao tem: recusado antes de tudo")
            << pessoas << Linhas{{"sumiu", "s"}, {"nome", "nome"}, {"idade", "idade"}, {"cidade", "cidade"}};
        QTest::newRow("aspas abertas depois do ultimo campo lido")
            << QByteArray("a,b,c\n\"x,\"\"y\"\"\",\"z\n1,\"2,3\n\"\"\"\",\"q\"r,\"s\"\"\n")
            << Linhas{{"b", "b", "", ">"}, {"a", "a"}};
        QTest::newRow("campos de varias linhas")
            << QByteArray("a,b,c\n1,\"Once upon \na time\",5\r\n2,\"x\r\ny\",6\n3,\"diz \"\"\n\"\"oi\",7\n4,\"\"\n")
            << Linhas{{"b", "B", "", ">"}, {"a", "a"}, {"c", "c"}};
        QTest::newRow("polegadas antes de um campo de varias linhas")
            << QByteArray("tv,marca,obs\nTV 42\",Sam,\"linha 1\nlinha 2\"\n\"x\"y\"z,\"a\nb\",c\n")
            << Linhas{{"obs", "o"}, {"tv", "t"}};
        QTest::newRow("nomes de varias linhas") << QByteArray("\"a\nb\",c\n1,\"2\n\"\n") << Linhas{{"c", "c"}};
        QTest::newRow("aspas abertas ate o fim do arquivo")
            << QByteArray("a,b\n1,\"abc\n2,def\n\"3\n") << Linhas{{"b", "b"}, {"a", "a"}};
        // The value Ω lies outside the code page, so both paths must stop with foraDaPagina set.
        QTest::newRow("fora da pagina de codigo") << QByteArray("a\nΩ\n") << Linhas{{"a", "a"}};
    }
    void igual_a_grade() { compararOsDoisCaminhos(); }

    // Apart, so that the large input has a test function's time to itself.
    void igual_a_grade_em_varios_blocos_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<Linhas>("mapeamento");
        // The input grows to at least 9 << 20 = 9437184 bytes of CR LF records, enough for more
        // than one block of work.
        QByteArray grande = "id;nome\r\n"; // more than one block of work, CR LF at the block edges
        for (int i = 0; grande.size() < 9 << 20; ++i)
            grande += QByteArray::number(i) + ";nome " + QByteArray::number(i % 977) + "\r\n";
        QTest::newRow("varios blocos com CR LF") << grande << Linhas{{"nome", "n", "", ">"}, {"id", "id"}};
        // A record of many lines where the first block would end.
        QByteArray atravessa = "id;nome\r\n";
        // The input is filled to (4 << 20) - 64 = 4194240 bytes. The next record then opens a
        // quoted field of 200 lines, so that record spans the point where the first block would
        // end.
        for (int i = 0; atravessa.size() < (4 << 20) - 64; ++i)
            atravessa += QByteArray::number(i) + ";nome " + QByteArray::number(i % 977) + "\r\n";
        atravessa += "x;\"";
        for (int i = 0; i < 200; ++i)
            atravessa += "linha " + QByteArray::number(i) + "\r\n";
        atravessa += "fim\"\r\n";
        // After that record, every record to the 9 MiB mark holds a quoted line break of its own.
        for (int i = 0; atravessa.size() < 9 << 20; ++i)
            atravessa += QByteArray::number(i) + ";\"nome\n" + QByteArray::number(i % 977) + "\"\r\n";
        QTest::newRow("registro de varias linhas entre dois blocos")
            << atravessa << Linhas{{"nome", "n", "", ">"}, {"id", "id"}};
    }
    void igual_a_grade_em_varios_blocos() { compararOsDoisCaminhos(); }

    void aspas_sem_fechamento_avisadas_como_na_grade()
    {
        // The third line opens a quote that never closes. Both the grid load and the direct
        // conversion must report it with the same wording.
        const QByteArray texto = "a,b\n1,x\n2,\"abc\n3,y\n";
        const std::string_view t(texto.constData(), std::size_t(texto.size()));
        GridDados grade;
        const QStringList naGrade = CarregarTextoDelimitadoDeTexto(grade, t);
        QCOMPARE(naGrade, QStringList{"Aspas sem fechamento na linha 3: o registro foi lido até o fim da linha."});
        // Notices must match for a 3-byte window, where the unclosed quote spans many window
        // edges, and for the run's own size.
        for (const std::size_t janela : {std::size_t(3), kJanelaLeitura}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            const ResultadoConversao r =
                ConverterTextoDireto(FonteTexto::DoTexto(t), configDe({{"a", "a"}}), {}, buffer, {false, false, janela});
            QCOMPARE(r.avisos, naGrade);
        }
    }

    // A mapping row with an empty original name makes direct conversion impossible, so such
    // mappings go through the grid.
    void linha_sem_nome_fica_com_a_grade() { QVERIFY(!ConversaoDiretaPossivel(configDe({{"a", "a"}, {"", "vazio"}}))); }
};

// QTEST_APPLESS_MAIN runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TesteConversaoDireta)
#include "teste_conversao_direta.moc"
