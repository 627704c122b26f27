#include "planilha_saida.h"

#include <QFileInfo>

QStringList GravarFolhasExcel(const QString &caminho, const std::vector<const xls::FonteFolha *> &folhas)
{
    QStringList nomes;
    if (QFileInfo::exists(caminho)) {
        for (const QString &nome : xls::acrescentarFolhas(caminho, folhas))
            nomes << nome;
    } else {
        xls::gravarPastaNova(caminho, folhas);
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
std::vector<FolhaDaGrade> dividirEmFolhas(const GridDados &grade, bool repetirPrimeira)
{
    std::vector<FolhaDaGrade> folhas;
    const int ultima = grade.rowCount() - 1;
    int primeira = 1;
    folhas.emplace_back(grade, primeira, std::min(ultima, primeira + xls::kMaxLinhas - 1), 0);
    primeira += xls::kMaxLinhas;
    const int porFolha = repetirPrimeira ? xls::kMaxLinhas - 1 : xls::kMaxLinhas;
    for (; primeira <= ultima; primeira += porFolha)
        folhas.emplace_back(grade, primeira, std::min(ultima, primeira + porFolha - 1), repetirPrimeira ? 1 : 0);
    return folhas;
}
} // namespace

QStringList GravarGradeEmFolhas(const QString &caminho, const GridDados &grade, bool repetirPrimeira)
{
    const std::vector<FolhaDaGrade> folhas = dividirEmFolhas(grade, repetirPrimeira);
    std::vector<const xls::FonteFolha *> fontes;
    for (const FolhaDaGrade &folha : folhas)
        fontes.push_back(&folha);
    return GravarFolhasExcel(caminho, fontes);
}
