#include "planilha_saida.h"

#include "escritor_xls.h"

#include <QFileInfo>

namespace {

// A grid seen as a sheet: its cells from row 1 and column 1.
class FolhaDaGrade : public xls::FonteFolha {
public:
    explicit FolhaDaGrade(const GridDados &grade) : grade_(grade) {}
    int linhas() const override { return std::max(0, grade_.rowCount() - 1); }
    int colunas() const override { return std::max(0, grade_.columnCount() - 1); }
    std::string_view textoUtf8(int linha, int coluna) const override { return grade_.celulaUtf8(coluna + 1, linha + 1); }

private:
    const GridDados &grade_;
};

} // namespace

void GravarGradesExcel(const QString &caminho, const std::vector<const GridDados *> &grades)
{
    std::vector<FolhaDaGrade> folhas;
    folhas.reserve(grades.size());
    for (const GridDados *grade : grades)
        folhas.emplace_back(*grade);
    if (!QFileInfo::exists(caminho)) {
        std::vector<const xls::FonteFolha *> fontes;
        for (const FolhaDaGrade &folha : folhas)
            fontes.push_back(&folha);
        xls::gravarPastaNova(caminho, fontes);
        return;
    }
    for (const FolhaDaGrade &folha : folhas)
        xls::acrescentarFolha(caminho, folha);
}
