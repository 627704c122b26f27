/*
 * Writes grids to Excel workbooks. FolhaDaGrade views a row range of a grid, dividirEmFolhas cuts
 * a grid into such ranges, and the Gravar functions pass pointers to these views to the .xls or
 * .xlsx writer, then return the sheet names. The pointers refer to elements of local vectors, so
 * they are taken only after those vectors are fully built.
 */
#include "processamento/planilha_saida.h"

#include "xlsx/escritor_xlsx.h"
#include "nucleo/nome_em_bytes.h"

#include <QFileInfo>

QStringList GravarFolhasExcel(const QString &caminho, const std::vector<const xls::FonteFolha *> &folhas,
                              const xls::ProgressoPasta &progresso, bool substituir)
{
    QStringList nomes;
    // An existing workbook keeps its own sheets, and the names of the appended sheets come from
    // acrescentarFolhas rather than from Planilha numbering.
    if (!substituir && ExisteNoCaminho(caminho)) {
        for (const QString &nome : xls::acrescentarFolhas(caminho, folhas, progresso))
            nomes << nome;
    } else {
        xls::gravarPastaNova(caminho, folhas, progresso);
        for (std::size_t i = 0; i < folhas.size(); ++i)
            nomes << QStringLiteral("Planilha%1").arg(i + 1);
    }
    return nomes;
}

QStringList GravarGradesExcel(const QString &caminho, const std::vector<const GridDados *> &grades)
{
    std::vector<FolhaDaGrade> folhas;
    folhas.reserve(grades.size());
    for (const GridDados *grade : grades)
        folhas.emplace_back(*grade);
    std::vector<const xls::FonteFolha *> fontes;
    for (const FolhaDaGrade &folha : folhas)
        fontes.push_back(&folha);
    return GravarFolhasExcel(caminho, fontes);
}

namespace {
// Example: rowCount 10 (data rows 1 to 9) and maxLinhas 4. With repetirPrimeira the sheets are
// rows 1–4, then 5–7 and 8–9, each of the last two under row 1. Without it they are 1–4, 5–8 and
// 9. A grid with no data rows still gives one empty sheet.
std::vector<FolhaDaGrade> dividirEmFolhas(const GridDados &grade, bool repetirPrimeira, int maxLinhas)
{
    std::vector<FolhaDaGrade> folhas;
    const int ultima = grade.rowCount() - 1;
    int primeira = 1;
    folhas.emplace_back(grade, primeira, std::min(ultima, primeira + maxLinhas - 1), 0);
    primeira += maxLinhas;
    // A sheet with the repeated row on top takes one grid row fewer, so it still holds at most
    // maxLinhas rows.
    const int porFolha = repetirPrimeira ? maxLinhas - 1 : maxLinhas;
    for (; primeira <= ultima; primeira += porFolha)
        folhas.emplace_back(grade, primeira, std::min(ultima, primeira + porFolha - 1), repetirPrimeira ? 1 : 0);
    return folhas;
}
} // namespace

QStringList GravarGradeEmFolhas(const QString &caminho, const GridDados &grade, bool repetirPrimeira,
                                const xls::ProgressoPasta &progresso, bool substituir)
{
    const std::vector<FolhaDaGrade> folhas = dividirEmFolhas(grade, repetirPrimeira, xls::kMaxLinhas);
    std::vector<const xls::FonteFolha *> fontes;
    for (const FolhaDaGrade &folha : folhas)
        fontes.push_back(&folha);
    return GravarFolhasExcel(caminho, fontes, progresso, substituir);
}

QStringList GravarGradeEmFolhasXlsx(const QString &caminho, const GridDados &grade, bool repetirPrimeira,
                                    const xls::ProgressoPasta &progresso)
{
    const std::vector<FolhaDaGrade> folhas = dividirEmFolhas(grade, repetirPrimeira, xlsx::kMaxLinhas);
    std::vector<const xls::FonteFolha *> fontes;
    for (const FolhaDaGrade &folha : folhas)
        fontes.push_back(&folha);
    xlsx::gravarPastaNova(caminho, fontes, progresso);
    QStringList nomes;
    for (std::size_t i = 0; i < folhas.size(); ++i)
        nomes << QStringLiteral("Planilha%1").arg(i + 1);
    return nomes;
}

bool CaminhoXlsx(const QString &caminho)
{
    // Only the part after the last dot is compared, ignoring case: "a.XLSX" matches, "a.xlsx.bak"
    // does not.
    return QFileInfo(caminho).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}
