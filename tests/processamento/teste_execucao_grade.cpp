// The run of a grid held in memory: the output grid it fills in the same pass as the lines
// holds the fields of those lines, value for value, for every separator, delimiter and
// header choice, over several blocks; a stop asked ends it.
#include "processamento/execucao_grade.h"
#include "grade_de_teste.h"
#include "layout/configuracoes_formato.h"

#include <QLocale>

#include <QTest>

namespace {
// Values that a text file quotes, doubles or delimits, and one that is already quoted.
GridDados gradeDificil(int registros)
{
    std::vector<QStringList> linhas{{"id", "texto", "nome;com,separador"}};
    const QStringList valores{"simples", "com, vírgula", "com; ponto e vírgula", "com | barra", "aspas \"dentro\"",
                              "\"entre aspas\"", "apóstrofo d'água", "'já delimitado'", "", "NULL"};
    for (int i = 0; i < registros; ++i)
        linhas.push_back({QString::number(i), valores[i % valores.size()], valores[(i + 3) % valores.size()]});
    return gradeDe(linhas);
}

// The cells of a line as the text output writes it: split at the separator, a field that
// opens with a double quote running to the one that closes it (a doubled one inside is one
// quote), those enclosing quotes off; a field that opens with the apostrophe delimiter
// runs, apostrophes kept, to the one that closes it.
QStringList celulasDaLinha(const QString &linha, QChar separador, bool apostrofos)
{
    QStringList celulas;
    qsizetype i = 0;
    for (;;) {
        QString celula;
        if (i < linha.size() && linha[i] == QLatin1Char('"')) {
            for (++i; i < linha.size(); ++i) {
                if (linha[i] == QLatin1Char('"')) {
                    if (i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"'))
                        ++i;
                    else {
                        ++i;
                        break;
                    }
                }
                celula += linha[i];
            }
        } else if (apostrofos && i < linha.size() && linha[i] == QLatin1Char('\'')) {
            celula += linha[i];
            for (++i; i < linha.size(); ++i) {
                celula += linha[i];
                if (linha[i] == QLatin1Char('\'')) {
                    if (i + 1 < linha.size() && linha[i + 1] == QLatin1Char('\''))
                        celula += linha[++i];
                    else {
                        ++i;
                        break;
                    }
                }
            }
        }
        while (i < linha.size() && linha[i] != separador)
            celula += linha[i++];
        celulas << celula;
        if (i >= linha.size())
            return celulas;
        ++i;
    }
}

// The output grid the lines of the text output give, a cell for each of their fields.
std::vector<QStringList> pelasLinhas(const SaidaGerada &linhas, const ParametrosSaida &p)
{
    std::vector<QStringList> grade;
    linhas.paraCadaLinha([&](std::string_view linha) {
        grade.push_back(celulasDaLinha(QString::fromUtf8(linha.data(), qsizetype(linha.size())), p.Separador[0],
                                       p.Delimitador == QLatin1String("'")));
    });
    return grade;
}
} // namespace

class TesteExecucaoGrade : public QObject {
    Q_OBJECT
private slots:
    void grade_excel_igual_a_dos_valores_data()
    {
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<bool>("incluirCampos");
        QTest::addColumn<bool>("semCabecalho");
        QTest::addColumn<int>("registros");
        for (const char *sep : {",", ";", "|"})
            for (const char *del : {"", "'", "\""})
                for (const bool campos : {false, true})
                    QTest::addRow("sep %s, del %s, campos %d", sep, del, int(campos))
                        << sep << del << campos << false << 40;
        QTest::newRow("sem cabecalho") << "," << "\"" << true << true << 40;
        QTest::newRow("varios blocos") << ";" << "'" << true << false << 40000;
    }
    void grade_excel_igual_a_dos_valores()
    {
        QFETCH(QString, separador);
        QFETCH(QString, delimitador);
        QFETCH(bool, incluirCampos);
        QFETCH(bool, semCabecalho);
        QFETCH(int, registros);
        const GridDados grade = gradeDificil(registros);
        const TabelaMapeamento config = configDe({{"id", "codigo"}, {"texto", "texto"}, {"nome;com,separador", "nome"}});
        ParametrosSaida p;
        p.FormatoSaida = FormatoSaida::Excel;
        p.Separador = separador;
        p.Delimitador = delimitador;
        p.IncluirCampos = incluirCampos;

        SaidaGerada linhas;
        GridDados gradeExcel;
        const ResultadoExecucaoGrade resultado =
            ExecutarGrade(grade, config, p, semCabecalho, {&linhas, &gradeExcel});
        const std::vector<QStringList> esperado = pelasLinhas(linhas, p);
        QCOMPARE(linhasDe(gradeExcel), esperado);
        QCOMPARE(resultado.linhas, esperado.size());
        QCOMPARE(linhas.linhas(), esperado.size());
    }

    // The masks format with the settings the options carry (the sender's locale on the
    // server), not the process's own.
    void formata_com_o_locale_das_opcoes()
    {
        const GridDados grade = gradeDe({{"valor"}, {"123456"}});
        TabelaMapeamento config = configDe({{"valor", "valor"}});
        config.setCelula(ColunaConfig::Formatacao, 1, QStringLiteral("[#,##0.00]/100"));
        const ConfiguracoesFormato alemao = ConfiguracoesDoLocale(QLocale(QStringLiteral("de_DE")));
        ParametrosSaida p;
        p.FormatoSaida = FormatoSaida::Texto;
        p.Separador = QStringLiteral(";");
        p.Formatos = &alemao;
        SaidaGerada linhas;
        ExecutarGrade(grade, config, p, false, {&linhas, nullptr});
        QStringList escritas;
        linhas.paraCadaLinha([&](std::string_view linha) {
            escritas << QString::fromUtf8(linha.data(), qsizetype(linha.size()));
        });
        QCOMPARE(escritas, QStringList{QStringLiteral("1.234,56")});
    }

    // A stop asked before or during the run ends it as a stop, not as a failure.
    void parada_pedida()
    {
        const GridDados grade = gradeDificil(40000);
        const TabelaMapeamento config = configDe({{"id", "id"}, {"texto", "texto"}});
        ParametrosSaida p;
        p.FormatoSaida = FormatoSaida::Texto;
        std::stop_source parada;
        int avisos = 0;
        ControleExecucao controle{[&](int) {
                                      if (++avisos == 2)
                                          parada.request_stop();
                                  },
                                  parada.get_token()};
        SaidaGerada linhas;
        QVERIFY_THROWS_EXCEPTION(ExecucaoInterrompida, ExecutarGrade(grade, config, p, false, {&linhas, nullptr}, controle));
        QVERIFY(linhas.linhas() < 40000);
    }
};

QTEST_MAIN(TesteExecucaoGrade)
#include "teste_execucao_grade.moc"
