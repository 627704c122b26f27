#include "texto_delimitado.h"

#include "erro_entrada.h"
#include "leitura_texto.h"

#include <algorithm>

namespace {

// Runs of the candidate of odd length followed by another character, plus one if the
// line ends with the candidate.
int contarSequencias(std::string_view linha, char d)
{
    int total = 0;
    std::size_t i = 0;
    while (i < linha.size()) {
        if (linha[i] != d) {
            ++i;
            continue;
        }
        std::size_t fim = i;
        while (fim < linha.size() && linha[fim] == d)
            ++fim;
        if (fim == linha.size())
            ++total;
        else if ((fim - i) % 2 == 1)
            ++total;
        i = fim;
    }
    return total;
}

int contar(std::string_view linha, char d) { return int(std::count(linha.begin(), linha.end(), d)); }

// A run of double quotes of odd length followed by another character, or a quote that is
// the last character, closes a quoted field. Returns its position, or npos.
std::size_t aspasDeFechamento(std::string_view resto)
{
    std::size_t i = resto.find('"');
    while (i != std::string_view::npos) {
        std::size_t fim = i;
        while (fim < resto.size() && resto[fim] == '"')
            ++fim;
        if (fim == resto.size())
            return resto.size() - 1;
        if ((fim - i) % 2 == 1)
            return fim - 1;
        i = resto.find('"', fim);
    }
    return std::string_view::npos;
}

} // namespace

char DetectarDelimitador(std::string_view linha1, std::string_view linha2)
{
    char escolhido = '\0';
    int melhor = 0;
    for (char d : kCandidatosDelimitador) {
        const int n = contarSequencias(linha1, d);
        if (n == contarSequencias(linha2, d) && n > melhor)
            escolhido = d, melhor = n;
    }
    if (escolhido)
        return escolhido;
    for (char d : kCandidatosDelimitador) {
        const int n = contar(linha1, d);
        if (n == contar(linha2, d) && n > melhor)
            escolhido = d, melhor = n;
    }
    if (escolhido)
        return escolhido;
    for (char d : kCandidatosDelimitador) {
        const int n = std::max(contar(linha1, d), contar(linha2, d));
        if (n > melhor)
            escolhido = d, melhor = n;
    }
    return escolhido;
}

std::string_view DivisorCampos::guardar(std::string_view campo, bool desdobrarAspas)
{
    const bool temVT = campo.find('\v') != std::string_view::npos;
    const bool temAspas = desdobrarAspas && campo.find("\"\"") != std::string_view::npos;
    if (!temVT && !temAspas)
        return campo;
    if (buffersUsados_ == buffers_.size())
        buffers_.emplace_back();
    std::string &saida = buffers_[buffersUsados_++];
    saida.clear();
    for (std::size_t i = 0; i < campo.size(); ++i) {
        const char c = campo[i];
        if (c == '\v') {
            saida += "\r\n";
        } else {
            saida.push_back(c);
            if (temAspas && c == '"' && i + 1 < campo.size() && campo[i + 1] == '"')
                ++i;
        }
    }
    return saida;
}

const std::vector<std::string_view> &DivisorCampos::dividir(std::string_view resto, char d)
{
    campos_.clear();
    buffersUsados_ = 0;
    std::size_t posD;
    while (d && (posD = resto.find(d)) != std::string_view::npos) {
        if (resto.front() != '"') {
            campos_.push_back(guardar(resto.substr(0, posD), false));
            resto.remove_prefix(posD + 1);
            continue;
        }
        const std::string_view aberto = resto.substr(1);
        const std::size_t fecha = aspasDeFechamento(aberto);
        if (fecha == std::string_view::npos) {
            campos_.emplace_back();
            resto.remove_prefix(posD + 1);
            continue;
        }
        campos_.push_back(guardar(aberto.substr(0, fecha), true));
        const std::string_view depois = aberto.substr(fecha + 1);
        const std::size_t proximo = depois.find(d);
        resto = proximo == std::string_view::npos ? std::string_view() : depois.substr(proximo + 1);
    }
    if (!resto.empty()) {
        bool citado = false;
        if (resto.front() == '"') {
            resto.remove_prefix(1);
            if (!resto.empty() && resto.back() == '"')
                resto.remove_suffix(1);
            citado = true;
        }
        campos_.push_back(guardar(resto, citado));
    }
    return campos_;
}

void CarregarTextoDelimitadoDeTexto(GridDados &grade, std::string_view texto, const FuncaoProgresso &progresso)
{
    std::string_view linha1, linha2;
    int contadas = 0;
    ParaCadaLinha(texto, [&](std::string_view linha) {
        if (contadas == 0)
            linha1 = linha;
        else if (contadas == 1)
            linha2 = linha;
        ++contadas;
        return;
    });
    if (contadas == 0)
        throw ErroEntrada(QStringLiteral("File is empty"));
    const char delimitador = DetectarDelimitador(linha1, linha2);

    constexpr int kPasso = 1000;
    DivisorCampos divisor;
    std::vector<std::size_t> bytesPorColuna;
    int linhaAtual = 1;
    bool reservado = false;
    ParaCadaLinha(texto, [&](std::string_view linha) {
        if (linhaAtual >= grade.rowCount()) {
            if (!reservado && linhaAtual > 1) {
                // A sample of the first lines tells about how much each column will hold.
                reservado = true;
                const double fracao = double(linha.data() - texto.data()) / double(texto.size());
                for (std::size_t c = 0; c < bytesPorColuna.size(); ++c)
                    grade.reservarBytes(int(c), std::size_t(double(bytesPorColuna[c]) / fracao * 1.05));
                grade.reservarLinhas(int(double(linhaAtual) / fracao * 1.05) + kPasso);
            }
            grade.setRowCount(linhaAtual + kPasso);
            if (progresso && linhaAtual % (16 * kPasso) == 1)
                progresso(int(1000.0 * double(linha.data() - texto.data()) / double(texto.size())));
        }
        const auto &campos = divisor.dividir(linha, delimitador);
        if (int(campos.size()) >= grade.columnCount())
            grade.setColumnCount(int(campos.size()) + 1);
        if (!reservado && campos.size() + 1 > bytesPorColuna.size())
            bytesPorColuna.resize(campos.size() + 1);
        for (std::size_t i = 0; i < campos.size(); ++i) {
            grade.setCelulaUtf8(int(i) + 1, linhaAtual, campos[i]);
            if (!reservado)
                bytesPorColuna[i + 1] += campos[i].size();
        }
        ++linhaAtual;
    });
    grade.setRowCount(linhaAtual);
}

void CarregarTextoDelimitado(GridDados &grade, const QString &caminho)
{
    const TextoArquivo arquivo = LerArquivoTexto(caminho);
    CarregarTextoDelimitadoDeTexto(grade, arquivo.texto());
}
