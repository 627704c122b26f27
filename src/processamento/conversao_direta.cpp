#include "conversao_direta.h"

#include "erro_entrada.h"
#include "gravacao_paralela.h"
#include "leitura_texto.h"
#include "mascara_formatacao.h"
#include "texto_delimitado.h"
#include "transformacao_grade.h"

#include <cstring>

namespace {

struct PassoPlano {
    bool constante;
    std::string texto;     // the constant
    MascaraCompilada mascara;
};

struct ColunaPlano {
    int origem = 0;        // input field (from 1); 0 for a new column
    std::string constante; // a new column's value before any step
    std::vector<PassoPlano> passos;
};

struct Plano {
    std::vector<std::string> cabecalho; // the output names
    std::vector<ColunaPlano> colunas;
};

// Marks the cell of an input column in the grid the plan is worked out on; no text a
// user types holds these control characters.
std::string marca(int coluna) { return "\x01\x02" + std::to_string(coluna) + "\x02\x01"; }

int origemDaMarca(std::string_view celula)
{
    if (celula.size() < 5 || celula.substr(0, 2) != "\x01\x02" || celula.substr(celula.size() - 2) != "\x02\x01")
        return 0;
    return std::atoi(std::string(celula.substr(2, celula.size() - 4)).c_str());
}

// The steps of the reshaping run on a grid of two rows, the header and a row of marks, so
// that every output column tells where it comes from.
Plano planejar(const std::vector<std::string_view> &cabecalho, const TabelaMapeamento &config)
{
    GridDados modelo;
    modelo.setRowCount(3);
    modelo.setColumnCount(int(cabecalho.size()) + 1);
    for (std::size_t i = 0; i < cabecalho.size(); ++i) {
        modelo.setCelulaUtf8(int(i) + 1, 1, cabecalho[i]);
        modelo.setCelulaUtf8(int(i) + 1, 2, marca(int(i) + 1));
    }
    InserirColunasNovas(modelo, config);
    ExcluirColunasNaoConfiguradas(modelo, config);
    OrdenarColunas(modelo, config);
    const std::vector<PassoFormatacao> passos = PlanejarFormatacao(modelo, config, VarianteFormatacao::Constante);
    RenomearCabecalhos(modelo, config);

    Plano plano;
    for (int c = 1; c < modelo.columnCount(); ++c) {
        plano.cabecalho.emplace_back(modelo.celulaUtf8(c, 1));
        ColunaPlano coluna;
        coluna.origem = origemDaMarca(modelo.celulaUtf8(c, 2));
        if (coluna.origem == 0)
            coluna.constante = std::string(modelo.celulaUtf8(c, 2));
        plano.colunas.push_back(std::move(coluna));
    }
    for (const PassoFormatacao &p : passos) {
        ColunaPlano &coluna = plano.colunas[std::size_t(p.coluna - 1)];
        if (p.constante)
            coluna.passos.push_back({true, p.mascara.toStdString(), MascaraCompilada()});
        else
            coluna.passos.push_back({false, std::string(), MascaraCompilada(p.mascara)});
    }
    return plano;
}

// Where the line after posicao starts: past the next line break (CR LF as one).
std::size_t depoisDaQuebra(std::string_view texto, std::size_t posicao)
{
    const std::size_t quebra = texto.find_first_of("\r\n", posicao);
    if (quebra == std::string_view::npos)
        return texto.size();
    return quebra + (texto[quebra] == '\r' && quebra + 1 < texto.size() && texto[quebra + 1] == '\n' ? 2 : 1);
}

// One record through the plan into its output cells. buffers keeps the formatted texts.
void aplicarPlano(const Plano &plano, const std::vector<std::string_view> &campos,
                  std::vector<std::string> &buffers, std::vector<std::string_view> &celulas, std::string &entrada)
{
    for (std::size_t j = 0; j < plano.colunas.size(); ++j) {
        const ColunaPlano &coluna = plano.colunas[j];
        std::string_view valor = coluna.origem == 0 ? std::string_view(coluna.constante)
                                 : std::size_t(coluna.origem) <= campos.size() ? campos[std::size_t(coluna.origem - 1)]
                                                                              : std::string_view();
        for (const PassoPlano &passo : coluna.passos) {
            if (passo.constante) {
                valor = passo.texto;
            } else {
                std::string &formatado = buffers[j];
                if (!formatado.empty() && valor.data() >= formatado.data()
                    && valor.data() < formatado.data() + formatado.size()) {
                    entrada.assign(valor); // a second mask reads what the first one wrote
                    valor = entrada;
                }
                passo.mascara.aplicarUtf8(valor, formatado);
                valor = formatado;
            }
        }
        celulas[j] = valor;
    }
}

} // namespace

bool ConversaoDiretaPossivel(const TabelaMapeamento &config)
{
    for (int r = 1; r < config.rowCount(); ++r)
        if (config.celula(ColunaConfig::Original, r).isEmpty())
            return false;
    return true;
}

bool ConverterTextoDireto(std::string_view texto, const TabelaMapeamento &config, const ParametrosSaida &parametros,
                          bool semCabecalho, QIODevice &destino, bool utf8, bool &foraDaPagina,
                          const std::function<void(int)> &progresso)
{
    if (texto.empty())
        throw ErroEntrada(QStringLiteral("File is empty"));
    const char delimitador = DetectarDelimitadorDoTexto(texto);
    DivisorCampos divisorCabecalho;
    const auto &cabecalho = divisorCabecalho.dividir(texto.substr(0, texto.find_first_of("\r\n")), delimitador);
    VerificarCamposDaEntrada(cabecalho, config);
    const Plano plano = planejar(cabecalho, config);
    const MontadorLinha montador(parametros, config);
    if (!montador.geraAlgo())
        return true;
    const CodificadorAnsi codificador;
    if (utf8 && destino.write("\xEF\xBB\xBF", 3) != 3)
        return false;

    // The records start at the first line when the file has no header line. There is at
    // least one block, empty for a file of a header alone, since block 0 writes the names.
    constexpr std::size_t kBytesPorBloco = 4 << 20;
    std::vector<std::size_t> inicios{semCabecalho ? 0 : depoisDaQuebra(texto, 0)};
    do
        inicios.push_back(depoisDaQuebra(texto, std::min(texto.size(), inicios.back() + kBytesPorBloco)));
    while (inicios.back() < texto.size());
    const int blocos = int(inicios.size()) - 1;
    const bool vt = std::memchr(texto.data(), '\v', texto.size()) != nullptr;

    const auto gerar = [&](int b, BlocoTexto &bloco) {
        DivisorCampos divisor;
        if (!vt)
            divisor.semTabulacaoVertical();
        std::vector<std::string> buffers(plano.colunas.size());
        std::vector<std::string_view> celulas(plano.colunas.size());
        std::string linha, entrada;
        const auto escrever = [&](const std::vector<std::string_view> &valores, bool nomes) {
            montador.montar(valores, nomes, linha);
            if (!bloco.foraDaPagina && !AcrescentarLinhaArquivo(linha, utf8, codificador, bloco.bytes))
                bloco.foraDaPagina = true;
        };
        if (b == 0 && parametros.IncluirCampos) {
            const std::vector<std::string_view> nomes(plano.cabecalho.begin(), plano.cabecalho.end());
            escrever(nomes, true);
        }
        const std::string_view parte = texto.substr(inicios[std::size_t(b)], inicios[std::size_t(b) + 1] - inicios[std::size_t(b)]);
        ParaCadaLinha(parte, [&](std::string_view registro) {
            aplicarPlano(plano, divisor.dividir(registro, delimitador), buffers, celulas, entrada);
            escrever(celulas, false);
        });
    };
    return GravarBlocosEmOrdem(blocos, gerar, destino, foraDaPagina, progresso);
}
