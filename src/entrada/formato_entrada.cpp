/*
 * Maps each input format to its text code, its name in messages and a loader, in one table indexed
 * by the enum, and fills a grid from a file in that format. CarregarGradeEntrada looks up the
 * format's loader. Each loader calls the format's reader and shapes what it returns into a
 * ResultadoCarga of notices and a filled flag.
 */
#include "entrada/formato_entrada.h"

#include "entrada/erro_entrada.h"
#include "entrada/leitor_xml.h"
#include "entrada/leitor_json.h"
#include "entrada/leitor_sql.h"
#include "entrada/planilha_excel.h"

#include <QFileInfo>
#include <array>

namespace {

ResultadoCarga carregarTexto(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    ResultadoCarga resultado;
    CarregarEntradaTexto(grade, caminho, progresso, &resultado.avisos);
    return resultado;
}

// Excel gives no notices and leaves gradePreenchida at its default of true.
ResultadoCarga carregarExcel(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    CarregarEntradaExcel(grade, caminho, QLocale(), progresso);
    return {};
}

ResultadoCarga carregarSql(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    ResultadoCarga resultado;
    const ResultadoSql sql = TratarArquivoSQLEntrada(grade, caminho, progresso);
    // When the reader calls an SQL file invalid, one fixed notice replaces the reader's own, and
    // the grid counts as not filled.
    resultado.avisos = sql.valido ? sql.avisos : QStringList{MensagemSqlInvalido()};
    resultado.gradePreenchida = sql.valido;
    return resultado;
}

ResultadoCarga carregarJson(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    // The returned notices become the first member, avisos.
    return {CopiaJsonParaGrid(grade, LerArquivoTexto(caminho), progresso)};
}

ResultadoCarga carregarXml(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    ResultadoCarga resultado;
    const QString aviso = CopiaXmlParaGrid(grade, caminho, progresso).aviso();
    if (!aviso.isEmpty())
        resultado.avisos << aviso;
    return resultado;
}

// Each format: its code, its name in error messages, and its reader.
struct Leitor {
    FormatoEntrada formato;
    const char *codigo;
    const char *nome;
    ResultadoCarga (*carregar)(GridDados &, const QString &, const FuncaoProgresso &);
};

// Each entry must sit at the index of its enum value, as naOrdemDoEnum checks at compile time.
constexpr std::array<Leitor, 5> kLeitores{{
    {FormatoEntrada::Texto, "TEXT", "TEXTO", carregarTexto},
    {FormatoEntrada::Excel, "EXCEL", "EXCEL", carregarExcel},
    {FormatoEntrada::Sql, "SQL", "SQL", carregarSql},
    {FormatoEntrada::Json, "JSON", "JSON", carregarJson},
    {FormatoEntrada::Xml, "XML", "XML", carregarXml},
}};

constexpr bool naOrdemDoEnum()
{
    for (std::size_t i = 0; i < kLeitores.size(); ++i)
        if (std::size_t(kLeitores[i].formato) != i)
            return false;
    return true;
}
static_assert(naOrdemDoEnum(), "kLeitores is indexed by FormatoEntrada");

// Indexes without a check, so formato must be one of the five enumerators.
const Leitor &leitor(FormatoEntrada formato) { return kLeitores[std::size_t(formato)]; }

} // namespace

QString CodigoFormato(FormatoEntrada formato) { return QString::fromLatin1(leitor(formato).codigo); }

std::optional<FormatoEntrada> FormatoEntradaDoCodigo(const QString &codigo)
{
    // Compared exactly, letter case included: "TEXT" finds Texto, while "text" finds nothing.
    for (const Leitor &l : kLeitores)
        if (codigo == QLatin1String(l.codigo))
            return l.formato;
    return std::nullopt;
}

QString MensagemErroEntrada(FormatoEntrada formato, const QString &erro)
{
    // For Texto the name used is "TEXTO", not its code. The message reads "...o arquivo TEXTO.
    // Informe o erro ao administrador do sistema: ", then two carriage returns, then erro.
    return QStringLiteral(
               "Ocorreu um erro ao tentar processar o arquivo %1. Informe o erro ao administrador do sistema: ")
               .arg(QLatin1String(leitor(formato).nome))
           + QStringLiteral("\r\r") + erro;
}

FormatoEntrada FormatoPorExtensao(const QString &caminho)
{
    // suffix() is what follows the last dot: "Dados.XLSX" gives Excel, while "dados.csv.gz" and a
    // name with no dot give Texto.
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

TextoArquivo CarregarEntradaTexto(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso,
                                  QStringList *avisos)
{
    // The grid is emptied before the file is read, so when reading fails the grid is already
    // empty, with letter labels, rather than holding the previous data.
    grade.usarRotulosA1();
    grade.setRowCount(0);
    grade.setColumnCount(0);
    grade.limparCelulasNaoFixas();
    TextoArquivo arquivo = LerArquivoTexto(caminho);
    const QStringList ditos = CarregarTextoDelimitadoDeArquivo(grade, arquivo, progresso);
    if (avisos)
        *avisos = ditos;
    return arquivo;
}

void CarregarEntradaExcel(GridDados &grade, const QString &caminho, const QLocale &locale,
                          const FuncaoProgresso &progresso)
{
    // Unlike the TEXT load, rows and columns are not reset here; only the non-fixed cells are
    // cleared before the sheet is read.
    grade.usarRotulosA1();
    grade.limparCelulasNaoFixas();
    CarregarPlanilhaExcel(grade, caminho, locale, progresso);
}

ResultadoCarga CarregarGradeEntrada(GridDados &grade, const QString &caminho, FormatoEntrada formato,
                                    const FuncaoProgresso &progresso)
{
    return leitor(formato).carregar(grade, caminho, progresso);
}
