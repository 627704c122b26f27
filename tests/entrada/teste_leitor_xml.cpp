/*
 * Tests the XML reader in three ways. CopiaXmlParaGrid turns each child of the root into a grid
 * record, MontarArvoreXmlEntrada builds an item tree, and CarregarXmlEntrada does both from one
 * reading. Two helpers flatten a grid into one string per row and a tree into one string per item,
 * so each test compares plain string lists. Documents go to a temporary folder under fresh names,
 * and most grids start from gradeAnterior, so a refusal can be shown to leave the old content.
 * Refused documents must throw ErroEntrada from both readers, and entity expansion, external files
 * and huge or deeply nested input each get their own checks.
 */
#include "../apoio.h"
#include "entrada/erro_entrada.h"
#include "entrada/leitor_xml.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Every row of a grid from row 0, its cells from column 1 joined by "|".
QStringList linhas(const GridDados &grade)
{
    // Column 0 holds record labels and is skipped, so a grid with 3 columns gives two cells per
    // row.
    QStringList resultado;
    for (int r = 0; r < grade.rowCount(); ++r) {
        QStringList celulas;
        for (int c = 1; c < grade.columnCount(); ++c)
            celulas << grade.celula(c, r);
        resultado << celulas.join('|');
    }
    return resultado;
}

// The tree depth first, one "level|text|image" per item (image 2 for items with
// elements, 10 for values).
QStringList itens(const ArvoreXml &arvore)
{
    // An explicit stack instead of recursion, so the 100 000-level tree below needs no deep call
    // chain. Children are pushed last first, so the first child is popped first and the order
    // stays depth first.
    QStringList resultado;
    std::vector<std::pair<int, int>> pilha; // item, level
    // -1 stands for the level above the root; its children are the top-level items.
    for (int i = arvore.quantosFilhos(-1) - 1; i >= 0; --i)
        pilha.push_back({arvore.filho(-1, i), 0});
    while (!pilha.empty()) {
        const auto [item, nivel] = pilha.back();
        pilha.pop_back();
        resultado << QStringLiteral("%1|%2|%3")
                         .arg(nivel)
                         .arg(arvore.textoQString(item))
                         .arg(arvore.tipo(item) == ArvoreXml::Tipo::ComElementos ? 2 : 10);
        for (int i = arvore.quantosFilhos(item) - 1; i >= 0; --i)
            pilha.push_back({arvore.filho(item, i), nivel + 1});
    }
    return resultado;
}

// texto in UTF-16 LE after its byte-order mark.
QByteArray utf16(const QString &texto)
{
    // QString::size counts UTF-16 units, so the byte length is twice that; the bytes are copied as
    // QString stores them.
    return "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2);
}

// n attributes " a0='' a1=''..." for a start tag.
QByteArray atributos(int n)
{
    // Builds start tags at or past the attribute limit: 9 999 plus one more attribute is accepted
    // below, while 10 001 is refused.
    QByteArray texto;
    for (int i = 0; i < n; ++i)
        texto += " a" + QByteArray::number(i) + "=''";
    return texto;
}

// Exact warning texts, compared in full by conversoes and the external-entity test.
const QString kSemRegistros = QStringLiteral("O arquivo XML não contém registros.");
const QString kUmAninhado =
    QStringLiteral("1 registro do arquivo XML não foi carregado: 1 com elementos ou mais de um nó dentro de um campo.");

} // namespace

class TesteLeitorXml : public QObject {
    Q_OBJECT
    QTemporaryDir pasta;

    QString arquivo(const QByteArray &conteudo)
    {
        // A growing counter gives each call its own file. The _data functions create several files
        // before any row runs, and a single shared name would leave every row reading the last
        // document written.
        static int n = 0;
        return gravarArquivo(pasta.filePath(QStringLiteral("x%1.xml").arg(++n)), conteudo);
    }
    // Path of a fixture under the xml folder of FIXTURES_DIR; this overrides the SQL-style helper
    // for this class.
    static QString fixture(const char *nome) { return QStringLiteral(FIXTURES_DIR "/xml/") + QLatin1String(nome); }
    static GridDados gradeAnterior()
    {
        // Three rows and two columns with "antes" in column 1, row 1, so a test can tell whether a
        // load replaced the grid.
        GridDados grade;
        grade.setRowCount(3);
        grade.setColumnCount(2);
        grade.setCelula(1, 1, QStringLiteral("antes"));
        return grade;
    }

private slots:
    void exemplo_de_clientes()
    {
        GridDados grade = gradeAnterior();
        const ResultadoXml r = CopiaXmlParaGrid(grade, fixture("clientes.xml"));
        // Only records shaped like the first one reach the grid. Clients 1 to 3 become rows 2–4
        // under two rows of names. Client 4, with an extra field, and client 5, with a nested
        // element, are dropped, hence 5 rows.
        QCOMPARE(grade.rowCount(), 5);
        QCOMPARE(grade.columnCount(), 3);
        // Fields are placed by position, not by name: the third client lists cidade before nome,
        // so Recife lands under nome.
        QCOMPARE(linhas(grade), (QStringList{"nome|cidade", "nome|cidade", "Ana|Rio", "Rui|", "Recife|Eva"}));
        QCOMPARE(grade.celula(0, 0), QString());
        // Column 0 labels the rows: the header corner is empty and row 4 is labelled 4.
        QCOMPARE(grade.celula(0, 4), QString("4"));
        QCOMPARE(r.aviso(), QStringLiteral("2 registros do arquivo XML não foram carregados: 1 com mais campos que o "
                                           "primeiro registro, 1 com elementos ou mais de um nó dentro de um campo."));
    }

    void arvore_de_clientes()
    {
        ArvoreXml arvore;
        MontarArvoreXmlEntrada(arvore, fixture("clientes.xml"));
        // Elements with child elements show their attributes after the name, and leaves show name:
        // value; the third client keeps its own field order.
        QCOMPARE(itens(arvore), (QStringList{
                                    "0|clientes|2",
                                    "1|cliente     [ id=\"1\" ]|2",
                                    "2|nome: Ana|10",
                                    "2|cidade: Rio|10",
                                    "1|cliente     [ id=\"2\" ]|2",
                                    "2|nome: Rui|10",
                                    "2|cidade: |10",
                                    "1|cliente     [ id=\"3\" ]|2",
                                    "2|cidade: Recife|10",
                                    "2|nome: Eva|10",
                                    "1|cliente     [ id=\"4\" ]|2",
                                    "2|nome: Lia|10",
                                    "2|cidade: Natal|10",
                                    "2|uf: RN|10",
                                    "1|cliente     [ id=\"5\" ]|2",
                                    "2|nome: Bia|10",
                                    "2|endereco|2",
                                    "3|rua: X|10",
                                }));
        // filho(0, 4) is the fifth child of item 0, the root element; pai and linhaNoPai lead back
        // to that position.
        const int cliente5 = arvore.filho(0, 4);
        QCOMPARE(arvore.pai(cliente5), 0);
        QCOMPARE(arvore.linhaNoPai(cliente5), 4);
    }

    void arvore_atributos_e_textos_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("esperado");
        // An element with only attributes is a value item with empty text, and its attributes are
        // joined with nothing between them.
        QTest::newRow("dois atributos sem nada entre eles")
            << QByteArray("<r><cliente id=\"1\" tipo=\"PF\"/></r>")
            << QStringList{"0|r|2", "1|cliente:      [ id=\"1\"tipo=\"PF\" ]|10"};
        // Text, CDATA and character references are joined in document order, comments are dropped,
        // and entities inside attribute values are resolved.
        QTest::newRow("texto, CDATA e entidades; comentarios fora")
            << QByteArray("<r xmlns:a='u' a:b='x &amp; y'>1<!--c-->2<![CDATA[<3>]]>&#233;</r>")
            << QStringList{"0|r: 12<3>é     [ xmlns:a=\"u\"a:b=\"x & y\" ]|10"};
        QTest::newRow("texto de quem tem elementos nao aparece")
            << QByteArray("<r>antes<a/>depois</r>") << QStringList{"0|r|2", "1|a: |10"};
    }
    void arvore_atributos_e_textos()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, esperado);
        ArvoreXml arvore;
        MontarArvoreXmlEntrada(arvore, arquivo(xml));
        QCOMPARE(itens(arvore), esperado);
    }

    void arvore_guarda_o_que_leu_antes_do_erro()
    {
        ArvoreXml arvore;
        // The document is cut off, so the reader throws, yet the tree keeps every element opened
        // before the error; b is kept with empty text.
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, MontarArvoreXmlEntrada(arvore, arquivo("<r><c><a>1</a><b>2")));
        QCOMPARE(itens(arvore), (QStringList{"0|r|2", "1|c|2", "2|a: 1|10", "2|b: |10"}));
    }

    void conversoes_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<QString>("aviso");
        // Sixty characters, to show that values are not shortened.
        const QByteArray longo = QByteArray("0123456789").repeated(6);
        QTest::newRow("valores inteiros, sem corte nem troca de caracteres")
            << "<r><c><v>" + longo + "</v><w>日本 € ŝ</w></c></r>"
            << QStringList{"v|w", "v|w", longo + QStringLiteral("|日本 € ŝ")} << QString();
        QTest::newRow("registro sem o ultimo campo") << QByteArray("<r><c><a>1</a><b>2</b></c><c><a>3</a></c></r>")
                                                     << QStringList{"a|b", "a|b", "1|2", "3|"} << QString();
        QTest::newRow("atributos nao chegam a grade")
            << QByteArray("<r><c id='9'><a x='1'>v</a></c></r>") << QStringList{"a", "a", "v"} << QString();
        // With no records the grid is still replaced, by two empty rows of names.
        QTest::newRow("raiz sem filhos") << QByteArray("<r>  </r>") << QStringList{"", ""} << kSemRegistros;
        // The first child sets the fields. If it has none, no record is read, and the siblings
        // after it are counted in the warning and ignored.
        QTest::newRow("primeiro filho vazio")
            << QByteArray("<r><a/><b><x>1</x></b><b><x>2</x></b></r>") << QStringList{"", ""}
            << kSemRegistros + " O primeiro nó dentro de <r> não tem campos; os 2 nós seguintes foram ignorados.";
        QTest::newRow("primeiro filho comentario")
            << QByteArray("<r><!-- lista --><b><x>1</x></b></r>") << QStringList{"", ""}
            << kSemRegistros + " O primeiro nó dentro de <r> não tem campos; o nó seguinte foi ignorado.";
        // Text, comment and processing-instruction children become fields named #text, #comment
        // and the instruction's target.
        QTest::newRow("texto, comentario e instrucao como campos")
            << QByteArray("<r><c>t<!--k--><?alvo dado?><x>1</x></c></r>")
            << QStringList{"#text|#comment|alvo|x", "#text|#comment|alvo|x", "t|k|dado|1"} << QString();
        QTest::newRow("CDATA e referencias resolvidas")
            << QByteArray("<r><c><a><![CDATA[<b>&]]></a><b>x &amp; y &#233;</b></c></r>")
            << QStringList{"a|b", "a|b", QStringLiteral("<b>&|x & y é")} << QString();
        // A field may hold only one node; text plus CDATA, or a comment, drops that record with
        // the nested-record warning.
        QTest::newRow("texto e CDATA no mesmo campo")
            << QByteArray("<r><c><a>1</a></c><c><a>x<![CDATA[y]]></a></c></r>") << QStringList{"a", "a", "1"}
            << kUmAninhado;
        QTest::newRow("comentario dentro do campo")
            << QByteArray("<r><c><a>1</a></c><c><a><!--k--></a></c></r>") << QStringList{"a", "a", "1"} << kUmAninhado;
        // Text that is only whitespace is no node, so the field is empty, while text with other
        // characters keeps its blanks.
        QTest::newRow("so brancos nao contam como no")
            << QByteArray("<r>\n <c>\n  <a>  </a>\n  <b> x </b>\n </c>\n</r>\n") << QStringList{"a|b", "a|b", "| x "}
            << QString();
        // A comment between records gives an empty row rather than being skipped.
        QTest::newRow("comentario entre registros e um registro vazio")
            << QByteArray("<r><c><a>1</a></c><!--k--><c><a>2</a></c></r>") << QStringList{"a", "a", "1", "", "2"}
            << QString();
        QTest::newRow("prefixos ficam nos nomes")
            << QByteArray("<n:r xmlns:n='u' xmlns:m='v'><n:c><n:a>1</n:a><m:b>2</m:b></n:c></n:r>")
            << QStringList{"n:a|m:b", "n:a|m:b", "1|2"} << QString();
        // Small internal entities are expanded, including ones that hold character references.
        QTest::newRow("entidade interna pequena")
            << QByteArray("<!DOCTYPE r [<!ENTITY uf 'RJ'><!ENTITY e '&#233;'>]><r><c><a>&uf;-&e;</a></c></r>")
            << QStringList{"a", "a", QStringLiteral("RJ-é")} << QString();
        QTest::newRow("DTD externa nao e lida")
            << QByteArray("<!DOCTYPE r SYSTEM 'nao-existe.dtd'><r><c><a>1</a></c></r>") << QStringList{"a", "a", "1"}
            << QString();
        QTest::newRow("UTF-16 com marca") << utf16(QStringLiteral("<r><c><a>á</a></c></r>"))
                                          << QStringList{"a", "a", QStringLiteral("á")} << QString();
        QTest::newRow("ISO-8859-1 declarado")
            << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><r><c><a>ol\xE1</a></c></r>")
            << QStringList{"a", "a", QStringLiteral("olá")} << QString();
        // Runs of 12 000 '=' signs inside a comment, the DTD, a processing instruction, an
        // attribute value and CDATA must not be taken as attributes. The root itself carries 9 999
        // attributes plus k, 10 000 in all, which is still accepted.
        const QByteArray iguais(12'000, '=');
        QTest::newRow("sinais de igual fora das etiquetas e atributos no limite")
            << "<!DOCTYPE r [<!-- '" + iguais + " --><!ENTITY e \"<x\"><!ATTLIST r z CDATA \">" + iguais
                   + "\">]><!-- <a " + iguais + " --><?pi <a " + iguais + "?><r" + atributos(9'999) + " k='>" + iguais
                   + "'><c><v><![CDATA[<a " + iguais + "]]></v></c></r>"
            << QStringList{"v", "v", "<a " + iguais} << QString();
        QTest::newRow("windows-1252 declarado")
            << QByteArray("<?xml version='1.0' encoding='windows-1252'?><r><c><a>\x80 \x93x\x94</a></c></r>")
            << QStringList{"a", "a", QStringLiteral("€ “x”")} << QString();
    }
    void conversoes()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, esperado);
        QFETCH(QString, aviso);
        GridDados grade = gradeAnterior();
        const ResultadoXml r = CopiaXmlParaGrid(grade, arquivo(xml));
        QCOMPARE(linhas(grade), esperado);
        QCOMPARE(r.aviso(), aviso);
    }

    void campos_repetidos_mantem_a_grade()
    {
        GridDados grade = gradeAnterior();
        try {
            // Field names that differ only in case count as the same name; the error names both,
            // and the grid keeps its content.
            CopiaXmlParaGrid(grade, arquivo("<r><c><Nome>a</Nome><nome>b</nome></c></r>"));
            QFAIL("deveria falhar");
        } catch (const ErroEntrada &erro) {
            QCOMPARE(erro.mensagem(), QStringLiteral("Nome de campo repetido no primeiro registro: \"Nome\" e \"nome\" "
                                                     "(nomes de campos não distinguem maiúsculas de minúsculas)."));
        }
        QCOMPARE(grade.celula(1, 1), QString("antes"));
        // The whole document is read first: a malformed one reports that instead.
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, CopiaXmlParaGrid(grade, arquivo("<r><c><a/><A/></c><x></r>")));
    }

    void entradas_recusadas_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("trecho");
        const QString kTruncado = QStringLiteral("O documento XML termina antes do fim: está vazio ou incompleto.");
        // Messages give the line and column where the parser stopped.
        QTest::newRow("tag trocada") << QByteArray("<r>\n<c></d></r>")
                                     << "A etiqueta de fechamento não corresponde à de abertura. (linha 2, coluna 7)";
        QTest::newRow("truncado") << QByteArray("<r><c><a>1</a>") << kTruncado;
        QTest::newRow("vazio") << QByteArray() << kTruncado;
        QTest::newRow("conteudo depois da raiz")
            << QByteArray("<r/><s/>") << "Há conteúdo depois do fim do elemento raiz.";
        QTest::newRow("caractere de controle")
            << QByteArray("<r><c>\x01</c></r>") << "Caractere inválido em XML. (linha 1, coluna 7)";
        QTest::newRow("nome comecando por algarismo") << QByteArray("<r><1c/></r>") << "Não se esperava um algarismo";
        QTest::newRow("atributo repetido")
            << QByteArray("<r a='1' a='2'/>") << "O atributo 'a' aparece mais de uma vez";
        QTest::newRow("aspas esperadas") << QByteArray("<r a=1/>") << "Esperava-se ";
        QTest::newRow("referencia de caractere invalida")
            << QByteArray("<r>&#0;</r>") << "Referência de caractere inválida.";
        QTest::newRow("atributos demais") << "<r>\n<c" + atributos(10'001) + "/></r>"
                                          << "O elemento que começa na linha 2 tem mais de ";
        QTest::newRow("atributos demais em UTF-16")
            << utf16(QString::fromLatin1("<r>\n\n<c" + atributos(10'001) + "/></r>")) << "na linha 3 tem mais de";
        QTest::newRow("bilhao de risadas")
            << lerArquivo(fixture("bilhao_de_risadas.xml")) << "se expande para 30 caracteres";
        // A 4 000-character entity referenced 1 000 times is refused, and the message names the
        // 4000 characters one reference expands to.
        QTest::newRow("explosao quadratica") << "<!DOCTYPE r [<!ENTITY q '" + QByteArray(4000, 'x') + "'>]><r><c><v>"
                                                    + QByteArray("&q;").repeated(1000) + "</v></c></r>"
                                             << "se expande para 4000 caracteres";
        // Two entities that refer to each other are refused instead of being expanded without end.
        QTest::newRow("entidade recursiva")
            << QByteArray("<!DOCTYPE r [<!ENTITY a 'x&b;'><!ENTITY b 'y&a;'>]><r><c><v>&a;</v></c></r>")
            << "número enorme de caracteres";
        // Parameter-entity references inside the DTD are refused, also when the document is in
        // UTF-16.
        QTest::newRow("entidades de parametro") << "<!DOCTYPE r [<!ENTITY % a \"<!-- " + QByteArray(4000, 'x')
                                                       + " -->\">" + QByteArray("%a;").repeated(100) + "]><r/>"
                                                << "entidades de parâmetro";
        QTest::newRow("entidade de parametro em UTF-16")
            << utf16(QStringLiteral("<!DOCTYPE r [<!ENTITY % p '<!-- x -->'>%p;]><r/>")) << "entidades de parâmetro";
        QTest::newRow("entidade nao declarada")
            << QByteArray("<r><c><v>&x;</v></c></r>") << "A entidade 'x' não foi declarada.";
        const QString kCodificacao = QStringLiteral("O conteúdo não está na codificação do documento");
        // Bytes that are not valid in the declared encoding, or in UTF-8 when nothing is declared,
        // are refused, as is an encoding name that is not known.
        QTest::newRow("UTF-8 invalido") << QByteArray(
            "<?xml version='1.0' encoding='UTF-8'?><r><c><v>ol\xE1</v></c></r>")
                                        << kCodificacao;
        QTest::newRow("1252 sem declaracao") << QByteArray("<r><c><v>ol\xE1</v></c></r>") << kCodificacao;
        QTest::newRow("codificacao desconhecida") << QByteArray("<?xml version='1.0' encoding='nao-existe'?><r/>")
                                                  << "A codificação nao-existe não é suportada.";
    }
    void entradas_recusadas()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, trecho);
        const QString caminho = arquivo(xml);
        GridDados grade = gradeAnterior();
        try {
            CopiaXmlParaGrid(grade, caminho);
            QFAIL("a grade deveria falhar");
        } catch (const ErroEntrada &erro) {
            QVERIFY2(erro.mensagem().contains(trecho), qPrintable(erro.mensagem()));
        }
        // A refusal never touches the grid, and the tree reader refuses the same file as well.
        QCOMPARE(grade.celula(1, 1), QString("antes"));
        ArvoreXml arvore;
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, MontarArvoreXmlEntrada(arvore, caminho));
    }

    // One reading for both gives what the two readings give, failures included: the tree
    // up to the error, the grid as it was.
    void uma_leitura_para_arvore_e_grade_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::newRow("exemplo") << fixture("clientes.xml");
        // A malformed document, repeated field names, an external entity and a document with
        // nested records but none kept cover the failure paths.
        QTest::newRow("mal formado") << arquivo("<r><c><a>1</a></c><c><a>2</b></c></r>");
        QTest::newRow("campos repetidos") << arquivo("<r x='1'><c><a>1</a><A>2</A></c><c><a>3</a></c></r>");
        QTest::newRow("entidade externa") << fixture("entidade_externa.xml");
        QTest::newRow("aninhado e sem registros") << arquivo("<r><!--k--><c><a><b/></a></c></r>");
    }
    void uma_leitura_para_arvore_e_grade()
    {
        QFETCH(QString, caminho);
        // Each load is reduced to its warning, or to "erro: " plus the message if it throws,
        // followed by the grid rows and the tree items. Success and failure can then be compared
        // the same way.
        const auto ler = [](const std::function<QString()> &carga, const GridDados &grade, const ArvoreXml &arvore) {
            QString resultado;
            try {
                resultado = carga();
            } catch (const ErroEntrada &erro) {
                resultado = QStringLiteral("erro: ") + erro.mensagem();
            }
            return QStringList{resultado} + linhas(grade) + itens(arvore);
        };
        GridDados gradeSeparada = gradeAnterior(), gradeUnica = gradeAnterior();
        ArvoreXml arvoreSeparada, arvoreUnica;
        const QStringList separadas = ler(
            [&] {
                try {
                    // The tree's own error is dropped here because the grid load after it reports
                    // the outcome of the pair.
                    MontarArvoreXmlEntrada(arvoreSeparada, caminho);
                } catch (const ErroEntrada &) {
                }
                return CopiaXmlParaGrid(gradeSeparada, caminho).aviso();
            },
            gradeSeparada, arvoreSeparada);
        const QStringList unica =
            ler([&] { return CarregarXmlEntrada(arvoreUnica, gradeUnica, caminho).aviso(); }, gradeUnica, arvoreUnica);
        QCOMPARE(unica, separadas);
    }

    // The entity names a file beside the document; nothing of it may show up anywhere.
    void entidade_externa_nao_e_lida()
    {
        GridDados grade = gradeAnterior();
        ArvoreXml arvore;
        QString mensagens;
        try {
            CopiaXmlParaGrid(grade, fixture("entidade_externa.xml"));
        } catch (const ErroEntrada &erro) {
            mensagens += erro.mensagem();
        }
        try {
            MontarArvoreXmlEntrada(arvore, fixture("entidade_externa.xml"));
        } catch (const ErroEntrada &erro) {
            mensagens += erro.mensagem();
        }
        // The message names the entity and its file, but the marker text stored in that file
        // reaches neither the messages nor the grid, and the tree keeps no item.
        QVERIFY2(mensagens.contains("entidade externa \"segredo\" (segredo.txt)"), qPrintable(mensagens));
        QVERIFY(!mensagens.contains("MARCA-SECRETA"));
        QCOMPARE(linhas(grade).join('\n').contains("MARCA"), false);
        QCOMPARE(arvore.quantidade(), 0);

        // An external DTD is not read either: the entity it would declare stays unresolved,
        // which drops that record (and says so).
        const ResultadoXml r = CopiaXmlParaGrid(grade, fixture("dtd_externa.xml"));
        // The record that used the unresolved entity is dropped, leaving only the first one.
        QCOMPARE(linhas(grade), (QStringList{"nome", "nome", "Ana"}));
        QCOMPARE(r.aviso(), kUmAninhado);
        MontarArvoreXmlEntrada(arvore, fixture("dtd_externa.xml"));
        QVERIFY(!itens(arvore).join('\n').contains("MARCA"));
    }

    void valor_enorme_e_aninhamento_profundo()
    {
        // A 20 MB value must reach both the grid cell and the tree item whole.
        const QByteArray enorme(20 * 1024 * 1024, 'z');
        GridDados grade;
        ArvoreXml arvore;
        const QString caminho = arquivo("<r><c><a>" + enorme + "</a><b>fim</b></c></r>");
        CopiaXmlParaGrid(grade, caminho);
        QCOMPARE(grade.celulaUtf8(1, 2).size(), std::size_t(enorme.size()));
        QCOMPARE(grade.celula(2, 2), QString("fim"));
        MontarArvoreXmlEntrada(arvore, caminho);
        // Item 2 is <a> (r is 0, c is 1), and its text is "a: " followed by the value, hence 3
        // more than the value.
        QCOMPARE(arvore.texto(2).size(), std::size_t(enorme.size()) + 3);

        // The second record nests 100 000 <a> elements inside one another.
        const int niveis = 100000;
        const QString fundo = arquivo("<r><c><a>1</a></c><c>" + QByteArray("<a>").repeated(niveis) + "x"
                                      + QByteArray("</a>").repeated(niveis) + "</c></r>");
        const ResultadoXml r = CopiaXmlParaGrid(grade, fundo);
        // The deep record is dropped as nested, so only the first record is left.
        QCOMPARE(linhas(grade), (QStringList{"a", "a", "1"}));
        QCOMPARE(r.aviso(), kUmAninhado);
        MontarArvoreXmlEntrada(arvore, fundo);
        // r, two c elements, the first record's a and 100 000 nested a elements make 100 004
        // items.
        QCOMPARE(arvore.quantidade(), niveis + 4);
        // Starting from the second c and following the first child 100 000 times reaches the
        // innermost a.
        int item = arvore.filho(0, 1);
        for (int i = 0; i < niveis; ++i)
            item = arvore.filho(item, 0);
        QCOMPARE(arvore.textoQString(item), QString("a: x"));
    }
};

// QTEST_MAIN creates an application object before running the tests.
QTEST_MAIN(TesteLeitorXml)
#include "teste_leitor_xml.moc"
