#include "planilha_saida.h"


#include <QFileInfo>


void GravarGradesExcel(const QString &caminho, const std::vector<const GridDados *> &grades)
{
    std::vector<FolhaDaGrade> folhas;
    folhas.reserve(grades.size());
    for (const GridDados *grade : grades)
        folhas.emplace_back(*grade);
    std::vector<const xls::FonteFolha *> fontes;
    for (const FolhaDaGrade &folha : folhas)
        fontes.push_back(&folha);
    if (QFileInfo::exists(caminho))
        xls::acrescentarFolhas(caminho, fontes);
    else
        xls::gravarPastaNova(caminho, fontes);
}
