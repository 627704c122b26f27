/*
 * Turns one record's cells into output in three shapes: a text line (montar), the output grid's
 * cells with their ends (celulasDaGrade), and a text file's bytes ending in CRLF
 * (acrescentarAoArquivo). MontadorLinha builds a Gerador from the parameters once. It keeps it in
 * a read-only Dados shared by every copy, together with the SQL statement head and that head
 * already encoded in both encodings. acrescentarAoArquivo writes simple delimited lines straight
 * into its scratch buffer, and for any other line falls back to montar plus
 * AcrescentarLinhaArquivo. The file also maps formats to their codes and gives the sample texts of
 * the mapping rows.
 */
#include "processamento/gerador_saida.h"

#include <array>

#include "layout/config_dados_saida.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Removes the line's last character (the separator after the last value), whole even
// when it takes several UTF-8 bytes.
void fecharLinha(std::string &linha)
{
    if (linha.empty())
        return;
    std::size_t fim = linha.size() - 1;
    // Walks back over UTF-8 continuation bytes (10xxxxxx) to the lead byte and cuts there: with
    // the separator "→" (E2 86 92) at the end, fim steps from 92 back to E2 and all three bytes
    // go.
    while (fim > 0 && (static_cast<unsigned char>(linha[fim]) & 0xC0) == 0x80)
        --fim;
    linha.resize(fim);
}

// Compared with the cell as given, before its outer quotes come off, so a quoted 'NULL' stays a
// delimited value.
constexpr std::string_view kNulo = "NULL";

// texto_ is set for TEXT and EXCEL, sql_ for SQL; JSON and XML set neither, so geraAlgo is false
// for them.
class Gerador {
public:
    Gerador(const ParametrosSaida &p)
        : separador_(p.Separador.toStdString()), delimitador_(p.Delimitador.toStdString()),
          texto_(p.FormatoSaida == FormatoSaida::Texto || p.FormatoSaida == FormatoSaida::Excel),
          sql_(p.FormatoSaida == FormatoSaida::Sql)
    {
    }

    bool geraAlgo() const { return texto_ || sql_; }
    bool sql() const { return sql_; }
    const std::string &separador() const { return separador_; }
    const std::string &delimitador() const { return delimitador_; }

    // A field name (bare) or a value (delimited) as the line writes it, without the
    // separator after it. In SQL a cell that is exactly NULL (a NULL of the input, not the
    // text 'NULL') is the keyword.
    void campo(std::string &linha, std::string_view celula, bool tirarAspas, bool nome) const
    {
        if (sql_ && !nome && celula == kNulo) {
            linha += kNulo;
            return;
        }
        const std::string_view valor = tirarAspas ? SemAspasExternas(celula) : celula;
        // Field names are never delimited. Double quotes are only the fallback for TEXT and EXCEL
        // without a delimiter: with separator "," the value a"b,c becomes "a""b,c".
        if (!nome && !delimitador_.empty())
            delimitado(linha, valor);
        else if (texto_ && precisaAspasDuplas(valor))
            entreAspasDuplas(linha, valor);
        else
            linha += valor;
    }

    // The value as a cell of the output grid holds it (see MontadorLinha::celulasDaGrade).
    void celulaDaGrade(std::string &destino, std::string_view celula, bool nome) const
    {
        const std::string_view valor = SemAspasExternas(celula);
        // A double-quote delimiter is left off the grid's cell; any other, such as an apostrophe,
        // is written with its doubling, so 'O''Brien' matches the line.
        if (!nome && !delimitador_.empty() && delimitador_ != "\"")
            delimitado(destino, valor);
        else
            destino += valor;
    }

    // Names come from mapping row 1 on, and fecharLinha takes off the last separator: table T with
    // names a and b and separator "," gives "INSERT INTO T (a,b) VALUES (", to which montar adds
    // the values and ");".
    std::string cabecaInsert(const QString &nomeTabela, const TabelaMapeamento &config) const
    {
        std::string cabeca = "INSERT INTO " + nomeTabela.toStdString() + " (";
        for (int r = 1; r < config.rowCount(); ++r) {
            cabeca += config.celula(ColunaConfig::Desejado, r).toStdString();
            cabeca += separador_;
        }
        fecharLinha(cabeca);
        cabeca += ") VALUES (";
        return cabeca;
    }

private:
    // Needs a non-empty delimitador_, which both callers check. Each occurrence is copied with the
    // text before it, then written once more: with ' the value O'Brien gives 'O''Brien'. A
    // delimiter of several bytes is doubled the same way.
    void delimitado(std::string &linha, std::string_view valor) const
    {
        linha += delimitador_;
        for (std::size_t p = 0;;) {
            const std::size_t achado = valor.find(delimitador_, p);
            if (achado == std::string_view::npos) {
                linha += valor.substr(p);
                break;
            }
            linha += valor.substr(p, achado + delimitador_.size() - p);
            linha += delimitador_;
            p = achado + delimitador_.size();
        }
        linha += delimitador_;
    }

    bool precisaAspasDuplas(std::string_view v) const
    {
        return v.find_first_of("\"\r\n") != std::string_view::npos
               || (!separador_.empty() && v.find(separador_) != std::string_view::npos);
    }

    static void entreAspasDuplas(std::string &linha, std::string_view v)
    {
        linha += '"';
        for (char c : v) {
            linha += c;
            if (c == '"')
                linha += '"';
        }
        linha += '"';
    }

    std::string separador_, delimitador_;
    bool texto_, sql_;
};

} // namespace

// dados_ points to it as const, so every copy of a MontadorLinha reads the same head.
struct MontadorLinha::Dados {
    Gerador gerador;
    std::string cabeca;
    bool incluirCampos;
    // The start of every line as a file holds it, in Windows-1252 [0] and in UTF-8 [1]
    // (EscreverValor's bytes), and whether it left the code page; nothing when the start
    // is not well-formed UTF-8.
    std::optional<std::string> cabecaEscrita[2];
    bool cabecaForaDaPagina[2] = {false, false};
};

namespace {
// The one ASCII character of a text, or '\0'.
char asciiUnico(const std::string &texto)
{
    // Accepts a byte in 1..127 whether plain char is signed or not; '\0' then means no single
    // ASCII character.
    return texto.size() == 1 && texto[0] > 0 && static_cast<unsigned char>(texto[0]) < 0x80 ? texto[0] : '\0';
}
} // namespace

MontadorLinha::MontadorLinha(const ParametrosSaida &parametros, const TabelaMapeamento &config)
{
    auto dados = std::make_shared<Dados>(Dados{Gerador(parametros), std::string(), parametros.IncluirCampos, {}, {}});
    if (dados->gerador.sql())
        dados->cabeca = dados->gerador.cabecaInsert(parametros.NomeTabela, config);
    for (const bool emUtf8 : {false, true}) {
        // Room for the head with every byte doubled, plus a margin. When EscreverValor returns
        // null, that encoding keeps no encoded head and acrescentarAoArquivo always takes the
        // general path for it.
        std::string bytes(2 * dados->cabeca.size() + 16, '\0');
        if (const char *fim =
                EscreverValor(dados->cabeca, emUtf8, '\0', bytes.data(), dados->cabecaForaDaPagina[emUtf8]))
            dados->cabecaEscrita[emUtf8] = bytes.substr(0, std::size_t(fim - bytes.data()));
    }
    dados_ = std::move(dados);
}

bool MontadorLinha::geraAlgo() const { return dados_->gerador.geraAlgo(); }

void MontadorLinha::montar(const std::vector<std::string_view> &celulas, bool linhaDeNomes, std::string &linha,
                           bool tirarAspas) const
{
    const Gerador &g = dados_->gerador;
    linha.assign(dados_->cabeca);
    const bool nomes = ehLinhaDeNomes(linhaDeNomes);
    for (const std::string_view celula : celulas) {
        g.campo(linha, celula, tirarAspas, nomes);
        linha += g.separador();
    }
    // Only a separator after an appended cell is removed, so with no cells the head keeps its "(":
    // cells a and b with separator ";" give "a;b;" cut to "a;b".
    if (linha.size() > dados_->cabeca.size())
        fecharLinha(linha);
    // SQL closes the VALUES list for every line, since ehLinhaDeNomes is false for SQL.
    if (g.sql())
        linha += ");";
}

void MontadorLinha::celulasDaGrade(const std::vector<std::string_view> &celulas, bool linhaDeNomes,
                                   std::string &destino, std::vector<std::size_t> &fins) const
{
    const bool nomes = ehLinhaDeNomes(linhaDeNomes);
    for (const std::string_view celula : celulas) {
        // destino and fins are appended to, never cleared, and each end is an offset into destino:
        // with destino empty and cells ab and c, destino becomes "abc" and fins gains 2 and 3.
        dados_->gerador.celulaDaGrade(destino, celula, nomes);
        fins.push_back(destino.size());
    }
}

bool MontadorLinha::acrescentarAoArquivo(const std::vector<std::string_view> &celulas, bool linhaDeNomes, bool utf8,
                                         const CodificadorAnsi &codificador, std::string &destino,
                                         std::string &linha) const
{
    const Gerador &g = dados_->gerador;
    // An empty, multi-byte or non-ASCII separator or delimiter gives '\0' and sends the line to
    // the general path, so a line without a delimiter always takes it.
    const char separador = asciiUnico(g.separador());
    const char delimitador = asciiUnico(g.delimitador());
    const auto geral = [&] {
        montar(celulas, linhaDeNomes, linha);
        return AcrescentarLinhaArquivo(linha, utf8, codificador, destino);
    };
    const std::optional<std::string> &cabeca = dados_->cabecaEscrita[utf8];
    if (!separador || !delimitador || ehLinhaDeNomes(linhaDeNomes) || !(utf8 || codificador.windows1252()) || !cabeca)
        return geral();
    // Room for every value with each of its bytes doubled, and what goes around them.
    std::size_t espaco = cabeca->size() + 32;
    for (const std::string_view celula : celulas)
        espaco += 2 * celula.size() + 3;
    // linha is only scratch memory here, and its size says nothing about the line's length. It
    // grows by doubling, so repeated calls rarely resize. Example: two cells of 5 and 10 bytes
    // with no head need 32 + 13 + 23 = 68 bytes.
    if (linha.size() < espaco)
        linha.resize(std::max(espaco, 2 * linha.size()));
    char *const inicio = linha.data();
    // Starts from whether the encoded head itself left the code page.
    bool foraDaPagina = dados_->cabecaForaDaPagina[utf8];
    std::memcpy(inicio, cabeca->data(), cabeca->size());
    char *p = inicio + cabeca->size();
    for (auto celula = celulas.begin(); p && celula != celulas.end(); ++celula) {
        // Like campo, an SQL NULL is written as the bare keyword, with no delimiters.
        if (g.sql() && *celula == kNulo) {
            std::memcpy(p, kNulo.data(), kNulo.size());
            p += kNulo.size();
            *p++ = separador;
            continue;
        }
        *p++ = delimitador;
        p = EscreverValor(SemAspasExternas(*celula), utf8, delimitador, p, foraDaPagina);
        if (p) {
            *p++ = delimitador;
            *p++ = separador;
        }
    }
    // What was written is dropped; the general path builds and encodes the whole line again, and
    // its result is the return value.
    if (!p)
        return geral();
    // With no cells nothing follows the head, so there is no separator to take back.
    if (!celulas.empty())
        --p; // the separator after the last value
    if (g.sql()) {
        *p++ = ')';
        *p++ = ';';
    }
    // Encoding keeps the characters up to the space as they are, and makes no others.
    while (p > inicio && static_cast<unsigned char>(p[-1]) <= 32)
        --p;
    *p++ = '\r';
    *p++ = '\n';
    destino.append(inicio, std::size_t(p - inicio));
    // The line is appended even when the head or a value left the code page; only the result
    // tells.
    return !foraDaPagina;
}

const ConfiguracoesFormato &FormatosDosParametros(const ParametrosSaida &parametros)
{
    return parametros.Formatos ? *parametros.Formatos : ConfiguracoesFormatoProcesso();
}

bool EscreveLinhaDeNomes(const ParametrosSaida &parametros)
{
    return parametros.IncluirCampos && parametros.FormatoSaida != FormatoSaida::Sql;
}

bool MontadorLinha::ehLinhaDeNomes(bool linhaDeNomes) const
{
    // A header row becomes a line of names only with IncluirCampos set and a format other than
    // SQL; otherwise its cells are written as values.
    return linhaDeNomes && dados_->incluirCampos && !dados_->gerador.sql();
}

QString ValorAmostra(const TabelaMapeamento &config, int linha)
{
    return config.celula(ColunaConfig::Formatacao, linha).isEmpty() ? config.celula(ColunaConfig::Entrada, linha)
                                                                    : config.celula(ColunaConfig::Saida, linha);
}

QStringList TextosArvoreSaida(const QString &Delimitador, const TabelaMapeamento &GridConfig)
{
    QStringList textos;
    // Row 0 is skipped as in cabecaInsert: with delimiter ', a row named nome with sample Ana
    // gives "nome: 'Ana'".
    for (int r = 1; r < GridConfig.rowCount(); ++r)
        textos << GridConfig.celula(ColunaConfig::Desejado, r) + QStringLiteral(": ") + Delimitador
                      + ValorAmostra(GridConfig, r) + Delimitador;
    return textos;
}

namespace {
// Indexed by the enum's value, so the order must stay Texto, Excel, Sql, Json, Xml.
constexpr std::array<const char *, 5> kCodigosSaida{"TEXT", "EXCEL", "SQL", "JSON", "XML"};
} // namespace

QString CodigoFormato(FormatoSaida formato) { return QString::fromLatin1(kCodigosSaida[std::size_t(formato)]); }

std::optional<FormatoSaida> FormatoSaidaDoCodigo(const QString &codigo)
{
    // Exact, case-sensitive match: "text" gives nullopt.
    for (std::size_t i = 0; i < kCodigosSaida.size(); ++i)
        if (codigo == QLatin1String(kCodigosSaida[i]))
            return FormatoSaida(i);
    return std::nullopt;
}
