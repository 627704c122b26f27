// The run of a grid held in memory: the output grid it fills in the same pass as the lines
// holds the same cells as the grid plandora-lote fills from the values, for every separator,
// delimiter and header choice, over several blocks; a stop asked ends it.
#include "processamento/execucao_grade.h"
#include "processamento/geracao_plano.h"
#include "processamento/plano_mapeamento.h"
#include "processamento/processamento_local.h"
#include "grade_de_teste.h"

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

std::vector<QStringList> pelaGradeDeValores(const GridDados &grade, const TabelaMapeamento &config,
                                            const ParametrosSaida &p, bool semCabecalho)
{
    const PlanoMapeamento plano(NomesDaGrade(grade), config);
    GridDados saida;
    PreencherGradeSaida(saida, [&](const ReceptorCampos &receptor) {
        GerarCamposDoPlano(p, config, {grade, plano, semCabecalho}, receptor);
    });
    return linhasDe(saida);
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
        const std::vector<QStringList> esperado = pelaGradeDeValores(grade, config, p, semCabecalho);
        QCOMPARE(linhasDe(gradeExcel), esperado);
        QCOMPARE(resultado.linhas, esperado.size());
        QCOMPARE(linhas.linhas(), esperado.size());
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
