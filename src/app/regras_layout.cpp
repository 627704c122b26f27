#include "app/regras_layout.h"

#include <QHeaderView>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>

namespace RegrasLayout {

QSize tamanhoInicial(const QScreen *tela)
{
    const QSize desejado(1280, 800);
    return tela ? desejado.boundedTo(tela->availableSize()) : desejado;
}

void ajustarColunasAoConteudo(QTableView *grade)
{
    QHeaderView *cabecalho = grade->horizontalHeader();
    cabecalho->setResizeContentsPrecision(50);
    grade->resizeColumnsToContents();
    for (int c = 0; c < cabecalho->count(); ++c)
        if (cabecalho->sectionSize(c) > kLarguraMaximaColuna)
            cabecalho->resizeSection(c, kLarguraMaximaColuna);
}

void encaixarColunas(QTableView *grade, const QList<int> &larguras)
{
    QHeaderView *cabecalho = grade->horizontalHeader();
    const int n = std::min<int>(int(larguras.size()), cabecalho->count());
    if (n == 0)
        return;
    const QSignalBlocker bloqueio(cabecalho);
    const int disponivel = grade->viewport()->width();
    long long total = 0;
    for (int c = 0; c < n; ++c)
        total += std::max(1, larguras[c]);
    const int minimo = cabecalho->minimumSectionSize();
    int usado = 0;
    for (int c = 0; c < n - 1; ++c) {
        int largura = std::max(1, larguras[c]);
        if (total > disponivel)
            largura = std::max(minimo, int(largura * disponivel / total));
        cabecalho->resizeSection(c, largura);
        usado += largura;
    }
    const int ultima = total > disponivel ? disponivel - usado : std::max(larguras[n - 1], disponivel - usado);
    cabecalho->resizeSection(n - 1, std::max(minimo, ultima));
}

} // namespace RegrasLayout
