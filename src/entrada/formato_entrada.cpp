#include "entrada/formato_entrada.h"

#include "entrada/erro_entrada.h"
#include "entrada/leitor_xml.h"
#include "entrada/leitor_json.h"
#include "entrada/leitor_sql.h"
#include "entrada/planilha_excel.h"

#include <QFileInfo>

QString MensagemErroEntrada(const QString &formato, const QString &erro)
{
    const QString nome = formato == FormatoEntrada::Texto ? QStringLiteral("TEXTO") : formato;
    return QStringLiteral(
               "Ocorreu um erro ao tentar processar o arquivo %1. Informe o erro ao administrador do sistema: ")
               .arg(nome)
           + QStringLiteral("\r\r") + erro;
}

QString FormatoPorExtensao(const QString &caminho)
{
    const QString extensao = QFileInfo(caminho).suffix().toLower();
    if (extensao == QLatin1String("xls") || extensao == QLatin1String("xlsx"))
        return FormatoEntrada::Excel;
    if (extensao == QLatin1String("sql"))
        return FormatoEntrada::Sql;
    if (extensao == QLatin1String("json"))
        return FormatoEntrada::Json;
    if (extensao == QLatin1String("xml"))
        return FormatoEntrada::Xml;
    return FormatoEntrada::Texto;
}

TextoArquivo CarregarEntradaTexto(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    grade.usarRotulosA1();
    grade.setRowCount(0);
    grade.setColumnCount(0);
    grade.limparCelulasNaoFixas();
    TextoArquivo arquivo = LerArquivoTexto(caminho);
    CarregarTextoDelimitadoDeArquivo(grade, arquivo, progresso);
    return arquivo;
}

void CarregarEntradaExcel(GridDados &grade, const QString &caminho, const QLocale &locale)
{
    grade.usarRotulosA1();
    grade.limparCelulasNaoFixas();
    CarregarPlanilhaExcel(grade, caminho, locale);
}

ResultadoCarga CarregarGradeEntrada(GridDados &grade, const QString &caminho, const QString &formato,
                                    const FuncaoProgresso &progresso)
{
    ResultadoCarga resultado;
    if (formato == FormatoEntrada::Texto) {
        CarregarEntradaTexto(grade, caminho, progresso);
    } else if (formato == FormatoEntrada::Excel) {
        CarregarEntradaExcel(grade, caminho);
    } else if (formato == FormatoEntrada::Xml) {
        const QString aviso = CopiaXmlParaGrid(grade, caminho, progresso).aviso();
        if (!aviso.isEmpty())
            resultado.avisos << aviso;
    } else if (formato == FormatoEntrada::Sql) {
        const ResultadoSql sql = TratarArquivoSQLEntrada(grade, caminho, progresso);
        resultado.avisos = sql.valido ? sql.avisos : QStringList{MensagemSqlInvalido()};
        resultado.gradePreenchida = sql.valido;
    } else if (formato == FormatoEntrada::Json) {
        resultado.avisos = CopiaJsonParaGrid(grade, LerArquivoTexto(caminho), progresso);
    } else {
        throw ErroEntrada(
            QStringLiteral("A leitura de arquivos %1 ainda não está disponível nesta versão.").arg(formato));
    }
    return resultado;
}
