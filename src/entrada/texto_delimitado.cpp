/*
 * Turns delimited text into grid cells. DetectarDelimitadorDoTexto picks the delimiter from the
 * first two lines, using contar and DetectarDelimitador. ParaCadaRegistro then cuts the text into
 * records. It calls LimiteDoRegistro and AspasDeFechamento only where a quoted field may run
 * across line breaks. DivisorCampos::dividir splits each record into views of its fields, and
 * carregar writes those views into the grid row by row. Along the way it grows rows in steps,
 * checks the grid's size against MaximoCelulasDoTexto, and returns at most one notice, for the
 * last quote that never closes.
 */
#include "entrada/texto_delimitado.h"

#include "entrada/erro_entrada.h"
#include "entrada/leitura_texto.h"
#include "nucleo/texto_ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// How often each candidate occurs in a line: its runs of odd length followed by another
// character (plus one if the line ends with the candidate), and its plain count. One
// pass over the line serves all candidates.
struct Contagens {
    std::array<int, kCandidatosDelimitador.size()> sequencias{}, simples{};
};

Contagens contar(std::string_view linha)
{
    // Built once, this table maps each byte to its index in kCandidatosDelimitador, or to -1 for a
    // byte that is no candidate, so the scan costs one lookup per character.
    static const auto indice = [] {
        std::array<int8_t, 256> tabela;
        tabela.fill(-1);
        for (std::size_t i = 0; i < kCandidatosDelimitador.size(); ++i)
            tabela[static_cast<unsigned char>(kCandidatosDelimitador[i])] = int8_t(i);
        return tabela;
    }();
    Contagens c;
    std::size_t i = 0;
    while (i < linha.size()) {
        const int k = indice[static_cast<unsigned char>(linha[i])];
        if (k < 0) {
            ++i;
            continue;
        }
        std::size_t fim = i + 1;
        while (fim < linha.size() && linha[fim] == linha[i])
            ++fim;
        c.simples[std::size_t(k)] += int(fim - i);
        // Example: in "a,,b," the run ",," adds 2 to simples and nothing to sequencias, while the
        // final "," adds 1 to each, giving simples 3 and sequencias 1. An even run that reaches
        // the end of the line still counts once.
        if (fim == linha.size() || (fim - i) % 2 == 1)
            ++c.sequencias[std::size_t(k)];
        i = fim;
    }
    return c;
}

} // namespace

std::size_t AspasDeFechamento(std::string_view resto)
{
    // Positions are relative to resto. Example: in ab""c"d the pair at 2 is an escaped quote, so
    // the search resumes after it and stops at the lone quote at 5, which is returned.
    std::size_t i = AcharDelimitador(resto, '"');
    while (i != std::string_view::npos) {
        std::size_t fim = i;
        while (fim < resto.size() && resto[fim] == '"')
            ++fim;
        if (fim == resto.size())
            return resto.size() - 1;
        if ((fim - i) % 2 == 1)
            return fim - 1;
        const std::size_t proxima = AcharDelimitador(resto.substr(fim), '"');
        // proxima is relative to the suffix starting at fim, so it is shifted back into resto's
        // positions.
        i = proxima == std::string_view::npos ? proxima : fim + proxima;
    }
    return std::string_view::npos;
}

// Walks the record field by field from inicio. e is the end of the last line reached, and a quoted
// field that closes past e pushes e to the break after its closing quote, so the delimiter search
// then covers that later line.
LimiteRegistro LimiteDoRegistro(std::string_view texto, std::size_t inicio, char d, std::size_t fimDaLinha)
{
    const std::size_t n = texto.size();
    // Lines and fields are found a vector at a time: most records are one line, and most
    // quoted fields close where they opened.
    const auto quebraDesde = [&](std::size_t i) {
        const void *lf = std::memchr(texto.data() + i, '\n', n - i);
        const std::size_t ate = lf ? std::size_t(static_cast<const char *>(lf) - texto.data()) : n;
        const void *cr = std::memchr(texto.data() + i, '\r', ate - i);
        // Returns the first \n or \r at or after i, whichever comes first, or n when there is
        // none; the \r search is bounded by the \n already found.
        return cr ? std::size_t(static_cast<const char *>(cr) - texto.data()) : ate;
    };
    std::size_t e = fimDaLinha != std::string_view::npos ? fimDaLinha : quebraDesde(inicio);
    const auto terminar = [&](std::size_t fim, std::size_t aspas) {
        return LimiteRegistro{fim, fim < n ? DepoisDaQuebra(texto, fim) : n, aspas};
    };
    std::size_t p = inicio;
    for (;;) {
        std::size_t depois = p;
        if (p < n && texto[p] == '"') {
            const std::size_t fecha = AspasDeFechamento(texto.substr(p + 1));
            // An unclosed quote ends the record at the line break after the quote, reporting the
            // quote's position p.
            if (fecha == std::string_view::npos)
                return terminar(quebraDesde(p), p);
            // fecha is relative to p + 1, so the closing quote sits at p + 1 + fecha and the rest
            // of the field starts one past it.
            depois = p + 1 + fecha + 1;
            if (depois > e) // the field ran on into later lines
                e = quebraDesde(depois);
        }
        // With no delimiter the whole record is one field, so once its quotes are settled the
        // record ends at e.
        if (d == '\0')
            return terminar(e, std::string_view::npos);
        const std::size_t proximo = AcharDelimitador(texto.substr(depois, e - depois), d);
        if (proximo == std::string_view::npos)
            return terminar(e, std::string_view::npos);
        // The next field starts right after the delimiter found between depois and e.
        p = depois + proximo + 1;
    }
}

std::size_t ContarRegistros(std::string_view texto, char delimitador)
{
    std::size_t registros = 0;
    ParaCadaRegistro(texto, delimitador, [&registros](std::string_view, std::size_t) { ++registros; });
    return registros;
}

std::size_t NumeroDaLinha(std::string_view texto, std::size_t posicao)
{
    std::size_t linha = 1;
    for (std::size_t i = 0; i < posicao && i < texto.size(); ++i)
        if (TerminaLinha(texto, i))
            ++linha;
    return linha;
}

QString AvisoAspasSemFechamento(std::size_t linha)
{
    return QStringLiteral("Aspas sem fechamento na linha %1: o registro foi lido até o fim da linha.")
        .arg(qulonglong(linha));
}

// Example: a 100-byte text allows 2,097,152 cells (the 2^21 floor), and a 1,000,000-byte text
// allows 4,000,000.
std::size_t MaximoCelulasDoTexto(std::size_t bytes) { return std::max<std::size_t>(std::size_t(1) << 21, 4 * bytes); }

char DetectarDelimitador(std::string_view linha1, std::string_view linha2)
{
    const Contagens um = contar(linha1), dois = contar(linha2);
    const std::size_t n = kCandidatosDelimitador.size();
    int escolhido = -1;
    int melhor = 0;
    // There are two passes, first on run counts, then on plain counts. A candidate wins only with
    // the same nonzero count in both lines, and the strict > leaves ties to the earlier candidate.
    // Example: "a;b;c" and "1;2;3" both have two ';' runs, so ';' wins the first pass.
    for (auto contagem : {&Contagens::sequencias, &Contagens::simples}) {
        for (std::size_t k = 0; k < n; ++k) {
            const int valor = (um.*contagem)[k];
            if (valor == (dois.*contagem)[k] && valor > melhor)
                escolhido = int(k), melhor = valor;
        }
        if (escolhido >= 0)
            return kCandidatosDelimitador[std::size_t(escolhido)];
    }
    // This step runs when no candidate agrees between the lines, which is always the case when
    // linha2 is empty: the largest count in either line wins, so a one-line file gets its most
    // frequent candidate. melhor is still 0 here.
    for (std::size_t k = 0; k < n; ++k) {
        const int valor = std::max(um.simples[k], dois.simples[k]);
        if (valor > melhor)
            escolhido = int(k), melhor = valor;
    }
    return escolhido >= 0 ? kCandidatosDelimitador[std::size_t(escolhido)] : '\0';
}

void AcrescentarSemAspasDobradas(std::string &destino, std::string_view campo)
{
    // Example: a""b becomes a"b, and """ becomes "": each pair loses its second quote, and a lone
    // quote is kept.
    for (std::size_t i = 0; i < campo.size(); ++i) {
        destino.push_back(campo[i]);
        if (campo[i] == '"' && i + 1 < campo.size() && campo[i + 1] == '"')
            ++i;
    }
}

void DivisorCampos::guardar(std::string_view campo, bool desdobrarAspas, bool linhaTemVT)
{
    // linhaTemVT lets fields of a line without a vertical tab skip this search.
    const bool temVT = linhaTemVT && campo.find('\v') != std::string_view::npos;
    const bool temAspas = desdobrarAspas && campo.find("\"\"") != std::string_view::npos;
    // The common case keeps a view into the line itself, with no copy.
    if (!temVT && !temAspas) {
        campos_.push_back(campo);
        return;
    }
    const std::size_t inicio = reescritos_.size();
    for (std::size_t i = 0; i < campo.size(); ++i) {
        const char c = campo[i];
        if (c == '\v') {
            // A vertical tab in a field is written out as CR LF.
            reescritos_ += "\r\n";
        } else {
            reescritos_.push_back(c);
            if (temAspas && c == '"' && i + 1 < campo.size() && campo[i + 1] == '"')
                ++i;
        }
    }
    // The field's slot stays empty here; dividir fills it from this slot index and byte range once
    // reescritos_ stops growing.
    pendentes_.push_back({campos_.size(), inicio, reescritos_.size() - inicio});
    campos_.emplace_back();
}

const std::vector<std::string_view> &DivisorCampos::dividir(std::string_view resto, char d)
{
    // Clearing all three drops the previous line's views.
    campos_.clear();
    reescritos_.clear();
    pendentes_.clear();
    const bool temVT = podeTerVT_ && std::memchr(resto.data(), '\v', resto.size()) != nullptr;
    std::size_t posD;
    while (d && (posD = AcharDelimitador(resto, d)) != std::string_view::npos) {
        // The check runs before a delimited field is added, so up to kMaximoCamposPorLinha such
        // fields pass, plus the one after the last delimiter.
        if (campos_.size() >= kMaximoCamposPorLinha)
            throw ErroEntrada(
                QStringLiteral("Uma linha do arquivo tem mais de %L1 campos; a grade não comporta tantas colunas.")
                    .arg(qulonglong(kMaximoCamposPorLinha)));
        if (resto.front() != '"') {
            guardar(resto.substr(0, posD), false, temVT);
            resto.remove_prefix(posD + 1);
            continue;
        }
        const std::string_view aberto = resto.substr(1);
        const std::size_t fecha = AspasDeFechamento(aberto);
        if (fecha == std::string_view::npos)
            break; // a quote that never closes keeps the rest of the line as the last field

        // A quoted field keeps only what lies between its quotes, with doubled quotes undoubled.
        // Anything between the closing quote and the next delimiter is dropped, and with no
        // delimiter after it resto becomes empty, so no further field is added.
        guardar(aberto.substr(0, fecha), true, temVT);
        const std::string_view depois = aberto.substr(fecha + 1);
        const std::size_t proximo = depois.find(d);
        resto = proximo == std::string_view::npos ? std::string_view() : depois.substr(proximo + 1);
    }
    // A line ending in a delimiter leaves resto empty and gets no trailing empty field: "a,b,"
    // gives two fields, and an empty line gives none.
    if (!resto.empty()) {
        bool citado = false;
        // A last quoted field, or an unclosed one left by the break above, loses its opening quote
        // and a final quote if it has one.
        if (resto.front() == '"') {
            resto.remove_prefix(1);
            if (!resto.empty() && resto.back() == '"')
                resto.remove_suffix(1);
            citado = true;
        }
        guardar(resto, citado, temVT);
    }
    // reescritos_ is complete now, so views into it stay put until the next call.
    for (const Reescrito &r : pendentes_)
        campos_[r.campo] = std::string_view(reescritos_).substr(r.inicio, r.tamanho);
    return campos_;
}

char DetectarDelimitadorDoTexto(std::string_view texto)
{
    // Only the first two lines count: the rest of a large text is not read.
    const std::size_t segunda = InicioDaProximaLinha(texto, 0);
    // terceira limits ParaCadaLinha to the first two lines; a text of one line leaves linha2
    // empty.
    const std::size_t terceira = segunda < texto.size() ? InicioDaProximaLinha(texto, segunda) : segunda;
    std::string_view linha1, linha2;
    int contadas = 0;
    ParaCadaLinha(texto.substr(0, terceira), [&](std::string_view linha) {
        (contadas++ == 0 ? linha1 : linha2) = linha;
        // contadas has already been incremented, so the walk stops after the second line.
        return contadas < 2;
    });
    return DetectarDelimitador(linha1, linha2);
}

namespace {

// The import itself; with adotado, the grid shares texto (GridDados::adotarTexto).
QStringList carregar(GridDados &grade, std::string_view texto, bool adotado, const FuncaoProgresso &progresso,
                     std::optional<char> delimitadorDado = std::nullopt)
{
    // Any text, even a lone line break, has at least one line.
    if (texto.empty())
        throw ErroEntrada(QStringLiteral("File is empty"));
    const char delimitador = delimitadorDado ? *delimitadorDado : DetectarDelimitadorDoTexto(texto);

    constexpr int kPasso = 1000;
    DivisorCampos divisor;
    // With no vertical tab anywhere in the text, DivisorCampos skips its per-line search.
    if (std::memchr(texto.data(), '\v', texto.size()) == nullptr)
        divisor.semTabulacaoVertical();
    std::vector<std::size_t> bytesPorColuna;
    const std::size_t maximoCelulas = MaximoCelulasDoTexto(texto.size());
    std::size_t maisCampos = 0;
    int linhaMaisLarga = 0;
    int linhaAtual = 1;
    bool reservado = false;
    std::size_t aberta = std::string_view::npos;
    // Only the last unclosed quote is kept; it names the line of the single notice.
    ParaCadaRegistro(texto, delimitador, [&](std::string_view linha, std::size_t aspasAbertas) {
        if (aspasAbertas != std::string_view::npos)
            aberta = aspasAbertas;
        // Rows grow kPasso at a time once the record's row reaches rowCount; the guard keeps
        // linhaAtual + kPasso within int.
        if (linhaAtual >= grade.rowCount()) {
            if (linhaAtual > std::numeric_limits<int>::max() - kPasso)
                throw ErroEntrada(QStringLiteral("O arquivo tem mais de %L1 linhas; a grade não comporta tantas.")
                                      .arg(std::numeric_limits<int>::max() - kPasso));
            if (!reservado && linhaAtual > 1) {
                // A sample of the first lines tells about how much each column will hold.
                reservado = true;
                // fracao is the share of the text before this record, and dividing the sample by
                // it estimates the whole file. Example: 1000 rows found in the first 10% of the
                // bytes reserve int(1000 / 0.1 * 1.05) + 1000 = 11,500 rows.
                const double fracao = double(linha.data() - texto.data()) / double(texto.size());
                for (std::size_t c = 0; c < bytesPorColuna.size(); ++c)
                    grade.reservarBytes(int(c), std::size_t(double(bytesPorColuna[c]) / fracao * 1.05));
                grade.reservarLinhas(int(double(linhaAtual) / fracao * 1.05) + kPasso);
            }
            grade.setRowCount(linhaAtual + kPasso);
        }
        // Every 16,000 rows, progress reports the bytes before this record in thousandths of the
        // text.
        if (progresso && linhaAtual % (16 * kPasso) == 0)
            progresso(int(1000.0 * double(linha.data() - texto.data()) / double(texto.size())));
        const auto &campos = divisor.dividir(linha, delimitador);
        if (campos.size() > maisCampos) {
            maisCampos = campos.size();
            linhaMaisLarga = linhaAtual;
        }
        // maisCampos only grows, so every row counts as wide as the widest line so far. Example: a
        // 1,000,000-byte text allows 4,000,000 cells, and at row 1000 a 5000-field line makes
        // 5,000,000, which throws.
        if (std::size_t(linhaAtual) * maisCampos > maximoCelulas)
            throw ErroEntrada(QStringLiteral("A linha %L1 do arquivo tem %L2 campos: com as demais linhas, a grade "
                                             "passaria de %L3 células, grande demais para um arquivo de %L4 bytes.")
                                  .arg(linhaMaisLarga)
                                  .arg(qulonglong(maisCampos))
                                  .arg(qulonglong(maximoCelulas))
                                  .arg(qulonglong(texto.size())));
        // Fields go to columns 1 to n, so the grid needs n + 1 columns; this never shrinks it.
        if (int(campos.size()) >= grade.columnCount())
            grade.setColumnCount(int(campos.size()) + 1);
        // Sampling stops at the reservation and is skipped for adopted text, whose cells take no
        // bytes in the column buffers. bytesPorColuna is indexed by grid column.
        const bool medir = !reservado && !adotado;
        if (medir && campos.size() + 1 > bytesPorColuna.size())
            bytesPorColuna.resize(campos.size() + 1);
        for (std::size_t i = 0; i < campos.size(); ++i) {
            // Copies whatever is not a piece of an adopted text.
            grade.setCelulaDoTexto(int(i) + 1, linhaAtual, campos[i]);
            if (medir)
                bytesPorColuna[i + 1] += campos[i].size();
        }
        ++linhaAtual;
    });
    // Drops the spare rows of the last growth, so the grid ends with one row per record after
    // label row 0.
    grade.setRowCount(linhaAtual);
    if (aberta == std::string_view::npos)
        return {};
    return {AvisoAspasSemFechamento(NumeroDaLinha(texto, aberta))};
}

} // namespace

QStringList CarregarTextoDelimitadoDeTexto(GridDados &grade, std::string_view texto, const FuncaoProgresso &progresso)
{
    return carregar(grade, texto, false, progresso);
}

QStringList CarregarTextoDelimitadoDeArquivo(GridDados &grade, const TextoArquivo &arquivo,
                                             const FuncaoProgresso &progresso, std::optional<char> delimitador)
{
    // The bytes are adopted first, so setCelulaDoTexto can point into them. While any cell still
    // refers to a previously adopted text, adotarTexto keeps that text, and the fields are then
    // copied.
    grade.adotarTexto(arquivo.bytes());
    return carregar(grade, arquivo.texto(), true, progresso, delimitador);
}

QStringList CarregarTextoDelimitado(GridDados &grade, const QString &caminho)
{
    // Runs with no progress callback and with the detected delimiter.
    return CarregarTextoDelimitadoDeArquivo(grade, LerArquivoTexto(caminho));
}
