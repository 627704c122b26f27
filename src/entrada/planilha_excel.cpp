#include "entrada/planilha_excel.h"

#include "entrada/erro_entrada.h"
#include "xls/erro_xls.h"
#include "xls/leitor_xls.h"
#include "entrada/nome_arquivo.h"
#include "xlsx/leitor_xlsx.h"
#include "xlsx/pacote_zip.h"

#include <QFileInfo>
#include <cmath>
#include <utility>

namespace {

// Line breaks as CR LF, then characters up to the blank cut from both ends.
QString textoDeExibicao(QString texto)
{
    if (texto.contains(QLatin1Char('\r')) || texto.contains(QLatin1Char('\n'))) {
        texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        texto.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// Points and character widths to screen pixels at 96 dpi, scaled by the sheet's zoom.
int pixelsDePontos(double pontos, double escala)
{
    return std::max(1, int(std::lround(pontos * 96.0 / 72.0 * escala)));
}
int pixelsDeCaracteres(double caracteres, double escala)
{
    return std::max(1, int(std::lround((caracteres * 7.0 + 5.0) * escala)));
}

} // namespace

// Share of a load spent reading the workbook, as measured; filling the grid takes the rest.
constexpr int kPorMilLeituraXls = 550, kPorMilLeituraXlsx = 720;

void CarregarPlanilhaExcel(GridDados &grade, const QString &caminho, const QLocale &locale,
                           const std::function<void(int porMil)> &progresso)
{
    const QString extensao = QFileInfo(caminho).suffix().toUpper();
    if (extensao == QLatin1String("CSV") || extensao == QLatin1String("TXT"))
        throw ErroEntrada(
            QStringLiteral("Arquivos .csv e .txt não são lidos como planilha do Excel; use o botão \"Text\"."));

    // The file's first bytes tell the format, whatever its name says.
    const CaminhoParaAbrir aberto(caminho);
    const bool xlsx = xlsx::comecaComoZip(aberto.caminho());
    const int porMilLeitura = xlsx ? kPorMilLeituraXlsx : kPorMilLeituraXls;
    xls::FolhaLida folha;
    xls::ProgressoLeitura leitura;
    if (progresso)
        leitura = [&](int porMil) { progresso(porMil * porMilLeitura / 1000); };
    try {
        folha =
            xlsx ? xlsx::lerPrimeiraFolha(aberto.caminho(), locale, leitura)
                 : xls::lerPrimeiraFolha(aberto.caminho(), locale, leitura);
    } catch (const xls::ErroXls &erro) {
        // Bytes that are neither a zip package nor an OLE2 container are no workbook of
        // either kind, whatever the file's name says.
        if (!xlsx && erro.mensagem() == QStringLiteral("O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls)."))
            throw ErroEntrada(QStringLiteral("O arquivo não é uma pasta de trabalho do Excel (.xls ou .xlsx)."));
        throw ErroEntrada(erro.mensagem());
    }

    grade.limparTudo();
    if (folha.linhas >= 1)
        grade.setRowCount(folha.linhas + 1);
    if (folha.colunas >= 1)
        grade.setColumnCount(folha.colunas + 1);

    std::vector<char> coberta(std::size_t(folha.linhas) * std::size_t(folha.colunas), 0);
    AparenciaGrade &aparencia = grade.aparencia();
    // Merged ranges do not overlap, so together they cover at most the sheet; a file
    // whose ranges cover more is damaged, and what goes beyond is not merged.
    std::size_t cobertas = 0;
    for (const xls::Mesclagem &m : folha.mesclagens) {
        const int ultimaLinha = std::min(m.ultimaLinha, folha.linhas - 1);
        const int ultimaColuna = std::min(m.ultimaColuna, folha.colunas - 1);
        if (m.primeiraLinha > ultimaLinha || m.primeiraColuna > ultimaColuna)
            continue;
        cobertas += std::size_t(ultimaLinha - m.primeiraLinha + 1) * std::size_t(ultimaColuna - m.primeiraColuna + 1);
        if (cobertas > coberta.size())
            break;
        for (int r = m.primeiraLinha; r <= ultimaLinha; ++r)
            for (int c = m.primeiraColuna; c <= ultimaColuna; ++c)
                if (r != m.primeiraLinha || c != m.primeiraColuna)
                    coberta[std::size_t(r) * std::size_t(folha.colunas) + std::size_t(c)] = 1;
        aparencia.mesclagens.push_back({m.primeiraColuna + 1, m.primeiraLinha + 1, ultimaColuna - m.primeiraColuna + 1,
                                        ultimaLinha - m.primeiraLinha + 1});
    }

    // Told every 64 thousand cells or so, whatever the sheet's width.
    const int passo = std::max(1, 65536 / std::max(1, folha.colunas));
    for (int r = 0; r < folha.linhas; ++r) {
        if (progresso && r % passo == 0)
            progresso(porMilLeitura + int((1000LL - porMilLeitura) * r / folha.linhas));
        for (int c = 0; c < folha.colunas; ++c)
            if (!coberta[std::size_t(r) * std::size_t(folha.colunas) + std::size_t(c)])
                grade.setCelula(
                    c + 1, r + 1,
                    textoDeExibicao(std::exchange(
                        folha.textos[std::size_t(r) * std::size_t(folha.colunas) + std::size_t(c)], QString())));
    }

    const double escala = std::clamp(folha.zoomPorCento, 10, 400) / 100.0;
    for (const auto &[linha, pontos] : folha.alturasLinhas)
        if (linha < folha.linhas)
            aparencia.alturasLinhas[linha + 1] = pixelsDePontos(pontos, escala);
    for (int c = 0; c < folha.colunas; ++c) {
        const auto propria = folha.largurasColunas.find(c);
        const double caracteres = propria != folha.largurasColunas.end() ? propria->second : folha.larguraPadraoColunas;
        aparencia.largurasColunas[c + 1] = pixelsDeCaracteres(caracteres, escala);
    }
    if (progresso)
        progresso(1000);
}
