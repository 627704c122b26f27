/*
 * Builds and edits the mapping table from a loaded grid. Each input column becomes a table row
 * with its name from grid row 1 and a sample from grid row 2, and SaidaDaLinha turns a row's mask
 * and sample into its output.
 */
#include "layout/config_dados_saida.h"

#include "layout/mascara_formatacao.h"

#include <array>

namespace {
struct Titulo {
    const char *texto;
    double largura;
};
const std::array<Titulo, ColunaConfig::Quantidade> kTitulos{{{"Nome Campo Original", 150},
                                                             {"Nome Campo Desejado", 200},
                                                             {"Entrada", 200},
                                                             {"Formatação", 150},
                                                             {"Saída", 200}}};
} // namespace

QString RemoverAspasExternas(const QString &valor)
{
    const QByteArray utf8 = valor.toUtf8();
    const std::string_view resto = SemAspasExternas(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    // Equal byte lengths mean no quotes were removed, so the original QString is returned without
    // converting back.
    return resto.size() == std::size_t(utf8.size()) ? valor : QString::fromUtf8(resto.data(), qsizetype(resto.size()));
}

void MontarConfigDadosSaida(TabelaMapeamento &tabela, const GridDados *carregada)
{
    tabela.limparCelulas();
    if (tabela.columnCount() < ColunaConfig::Quantidade)
        tabela.setColumnCount(ColunaConfig::Quantidade);
    if (tabela.rowCount() < 1)
        tabela.setRowCount(1);
    for (int c = 0; c < ColunaConfig::Quantidade; ++c) {
        tabela.setCelula(c, 0, QString::fromUtf8(kTitulos[std::size_t(c)].texto));
        tabela.setLargura(c, kTitulos[std::size_t(c)].largura);
    }
    if (!carregada)
        return;
    const GridDados &entrada = *carregada;
    // The grid's column 0 holds labels, so input column c lands on table row c and row 0 keeps the
    // captions. For example, a grid of 4 columns (3 fields) gives rows 0 to 3.
    tabela.setRowCount(std::max(1, entrada.columnCount()));
    for (int c = 1; c < entrada.columnCount(); ++c) {
        const QString nome = entrada.celula(c, 1);
        tabela.setCelula(ColunaConfig::Original, c, nome);
        tabela.setCelula(ColunaConfig::Desejado, c, nome);
        tabela.setCelula(ColunaConfig::Entrada, c, RemoverAspasExternas(entrada.celula(c, 2)));
    }
}

void InserirLinhaNova(TabelaMapeamento &tabela)
{
    if (tabela.rowCount() < 1)
        tabela.setRowCount(1);
    // Inserting at 1 keeps the captions of row 0 on top. The marker set below is what SaidaDaLinha
    // checks for.
    tabela.inserirLinha(1);
    tabela.setCelula(ColunaConfig::Original, 1, kMarcadorNovo);
}

QString SaidaDaLinha(const TabelaMapeamento &tabela, int linha)
{
    const QString formatacao = tabela.celula(ColunaConfig::Formatacao, linha);
    if (tabela.celula(ColunaConfig::Original, linha) == kMarcadorNovo)
        return formatacao;
    return AplicarFormatacao(formatacao, tabela.celula(ColunaConfig::Entrada, linha));
}
