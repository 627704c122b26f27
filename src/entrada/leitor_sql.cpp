#include "entrada/leitor_sql.h"

#include "entrada/erro_entrada.h"
#include "nucleo/texto_ascii.h"
#include "entrada/pasta_documentos.h"
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

bool ehBranco(char c) { return static_cast<unsigned char>(c) <= 32; }
bool ehQuebra(char c) { return c == '\n' || c == '\r'; }
bool ehDeIdentificador(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$'
           || u >= 0x80;
}

std::string_view aparar(std::string_view s)
{
    while (!s.empty() && ehBranco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && ehBranco(s.back()))
        s.remove_suffix(1);
    return s;
}

bool temQuebra(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The word (lower case) at i, as a word of its own, letters compared as lower case.
bool palavraEm(std::string_view t, std::size_t i, std::string_view palavra)
{
    if (i + palavra.size() > t.size() || (i > 0 && ehDeIdentificador(t[i - 1])))
        return false;
    for (std::size_t k = 0; k < palavra.size(); ++k)
        if (MinusculaAscii(t[i + k]) != palavra[k])
            return false;
    return i + palavra.size() == t.size() || !ehDeIdentificador(t[i + palavra.size()]);
}

std::size_t fimDaLinha(std::string_view t, std::size_t i)
{
    while (i < t.size() && !ehQuebra(t[i]))
        ++i;
    return i;
}

// i is at "/*": just after the "*/" that closes it, or the end of the text.
std::size_t depoisDoComentario(std::string_view t, std::size_t i)
{
    const std::size_t fecha = t.find("*/", i + 2);
    return fecha == std::string_view::npos ? t.size() : fecha + 2;
}

bool comecaComentario(std::string_view t, std::size_t i)
{
    return i + 1 < t.size() && ((t[i] == '-' && t[i + 1] == '-') || (t[i] == '/' && t[i + 1] == '*'));
}

// i is at the start of a comment: where the comment ends (a line comment keeps its break).
std::size_t depoisDeComentario(std::string_view t, std::size_t i)
{
    return t[i] == '-' ? fimDaLinha(t, i) : depoisDoComentario(t, i);
}

// Whether the line starting at i starts with the word INSERT.
bool linhaComecaComInsert(std::string_view t, std::size_t i)
{
    while (i < t.size() && ehBranco(t[i]) && !ehQuebra(t[i]))
        ++i;
    return palavraEm(t, i, "insert");
}

// The start of the first line from the line starting at i on that is not blank.
std::size_t proximaLinhaNaoBranca(std::string_view t, std::size_t i)
{
    for (std::size_t k = i; k < t.size(); ++k) {
        if (ehQuebra(t[k]))
            i = k + 1;
        else if (!ehBranco(t[k]))
            return i;
    }
    return t.size();
}

// i is at an opening single quote: just after the quote that closes it ('' inside is an
// escaped quote, and with barras a backslash escapes the character after it), or npos.
std::size_t depoisDasAspas(std::string_view t, std::size_t i, bool barras)
{
    for (std::size_t k = i + 1;;) {
        const std::size_t q = barras ? t.find_first_of("'\\", k) : t.find('\'', k);
        if (q == std::string_view::npos)
            return q;
        if (t[q] == '\\') {
            k = q + 2;
            continue;
        }
        if (q + 1 < t.size() && t[q + 1] == '\'') {
            k = q + 2;
            continue;
        }
        return q + 1;
    }
}

// Calls f(i) for every position of t from de on that is outside quotes and comments,
// until f returns false. Returns where it stopped (t.size() at the end).
template <typename Funcao>
std::size_t percorrerForaDeAspas(std::string_view t, std::size_t de, bool barras, Funcao &&f)
{
    std::size_t i = de;
    while (i < t.size()) {
        if (t[i] == '\'') {
            const std::size_t depois = depoisDasAspas(t, i, barras);
            i = depois == std::string_view::npos ? t.size() : depois;
        } else if (comecaComentario(t, i)) {
            i = depoisDeComentario(t, i);
        } else if (!f(i)) {
            return i;
        } else {
            ++i;
        }
    }
    return i;
}

std::size_t pularBrancosEComentarios(std::string_view t, std::size_t i)
{
    while (i < t.size()) {
        if (ehBranco(t[i]))
            ++i;
        else if (comecaComentario(t, i))
            i = depoisDeComentario(t, i);
        else
            break;
    }
    return i;
}

std::string substituirTudo(std::string_view texto, std::string_view de, std::string_view por)
{
    std::string saida;
    saida.reserve(texto.size());
    std::size_t i = 0;
    for (std::size_t achado; (achado = texto.find(de, i)) != std::string_view::npos; i = achado + de.size()) {
        saida.append(texto.substr(i, achado - i));
        saida.append(por);
    }
    saida.append(texto.substr(i));
    return saida;
}

// A value as a field of delimited text; a line break inside it stays as it is, in the
// field's double quotes.
void escreverCampo(std::string &saida, std::string_view valor)
{
    bool citar = false;
    for (char c : valor) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == ',' || (u >= 1 && u <= 32)) {
            citar = true;
            break;
        }
    }
    if (!citar) {
        saida.append(valor);
        return;
    }
    saida.push_back('"');
    for (std::size_t i = 0; i < valor.size(); ++i) {
        const char c = valor[i];
        if (c == '"')
            saida.append("\"\"");
        else
            saida.push_back(c);
    }
    saida.push_back('"');
}

// Splits a value list into its values and writes them as one line of delimited text.
// Blanks in front of a value are skipped; a quote opens a quoted value ('' inside it is
// one quote) whose prefix, as the N of N'Ana', is kept inside the quotes; an unquoted
// value runs up to the next comma, trailing blanks included.
// The character a backslash escape stands for in the MySQL dialect (\n a line break, \0 a
// NUL, \x for any other x the x itself).
char escapeDeBarra(char c)
{
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case '0':
        return '\0';
    case 'b':
        return '\b';
    case 'Z':
        return '\x1A';
    default:
        return c;
    }
}

void dividirEEscrever(std::string_view l, std::string &saida, bool barras)
{
    std::string valor, citado;
    int quantos = 0;
    bool ultimoVazio = false;
    const auto emitir = [&](std::string_view v) {
        if (quantos++ > 0)
            saida.push_back(',');
        escreverCampo(saida, v);
        ultimoVazio = v.empty();
    };
    const std::size_t n = l.size();
    std::size_t i = 0;
    while (i < n) {
        valor.clear();
        bool emitido = false;
        while (i < n) {
            const char c = l[i];
            if (c == '\'') {
                std::size_t j = i;
                while (j < n && l[j] == '\'')
                    ++j;
                if (j - i == 2) {
                    // An empty string: its prefix goes as well.
                    emitir("''");
                    i = j;
                } else {
                    citado.assign(1, '\'');
                    citado.append(aparar(valor));
                    std::size_t k = i + 1;
                    while (k < n) {
                        const std::size_t q = barras ? l.find_first_of("'\\", k) : l.find('\'', k);
                        const std::size_t ate = q == std::string_view::npos ? n : q;
                        citado.append(l.substr(k, ate - k));
                        k = ate;
                        if (k < n && l[k] == '\\') {
                            if (k + 1 < n)
                                citado.push_back(escapeDeBarra(l[k + 1]));
                            k += 2;
                            continue;
                        }
                        if (k + 1 < n && l[k + 1] == '\'') {
                            citado.push_back('\'');
                            k += 2;
                            continue;
                        }
                        break;
                    }
                    citado.push_back('\'');
                    emitir(citado);
                    i = k < n ? k + 1 : n;
                }
                // Blanks and the comma after a quoted value lead to the next value.
                while (i < n && ehBranco(l[i]))
                    ++i;
                if (i < n && l[i] == ',')
                    ++i;
                emitido = true;
                break;
            }
            valor.push_back(c);
            if (valor == " " || valor == ",")
                valor.clear();
            if (i + 1 < n && l[i + 1] == ',') {
                emitir(valor);
                i += 2;
                emitido = true;
                break;
            }
            ++i;
        }
        if (!emitido)
            emitir(valor);
    }
    if (quantos == 1 && ultimoVazio)
        saida.append("\"\"");
}

// Outside quotes, a line break in a row spread over several lines is a blank.
std::string_view juntarLinhas(std::string_view lista, std::string &buffer, bool barras)
{
    if (!temQuebra(lista))
        return lista;
    buffer.assign(lista);
    bool dentro = false;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        char &c = buffer[i];
        if (c == '\'')
            dentro = !dentro;
        else if (dentro && barras && c == '\\')
            ++i;
        else if (!dentro && ehQuebra(c))
            c = ' ';
    }
    return buffer;
}

void converterValores(std::string_view lista, std::string &saida, bool barras)
{
    std::string juntas;
    std::string_view l = aparar(juntarLinhas(lista, juntas, barras));
    if (!l.empty() && l.front() == '(')
        l.remove_prefix(1);
    if (!l.empty() && l.back() == ';')
        l.remove_suffix(1);
    if (!l.empty() && l.back() == ')')
        l.remove_suffix(1);
    // Blanks before the closing parenthesis are not part of the last value, which is read
    // as the others are: a number or NULL there stays as written.
    l = aparar(l);
    dividirEEscrever(l, saida, barras);
}

struct Instrucao {
    std::size_t fim = 0;     // end of its text (before the semicolon)
    std::size_t proximo = 0; // where reading goes on
    bool aspasAbertas = false;
};

// A table of the bytes a scan has to stop at.
struct Paradas {
    constexpr explicit Paradas(std::string_view bytes) : tabela{}
    {
        for (char c : bytes)
            tabela[static_cast<unsigned char>(c)] = true;
    }
    bool operator()(char c) const { return tabela[static_cast<unsigned char>(c)]; }
    bool tabela[256];
};

// A statement starting at i runs to its semicolon outside quotes and comments, or up to a
// line that starts another INSERT. Such a line ends it even inside quotes: a stray quote
// must not swallow the statements after it.
Instrucao delimitarInstrucao(std::string_view t, std::size_t i, bool barras)
{
    static constexpr Paradas kParadas(";\r\n-/'"), kParadasNasAspas("'\r\n"), kParadasComBarras("'\r\n\\");
    const Paradas &paradasNasAspas = barras ? kParadasComBarras : kParadasNasAspas;
    const std::size_t n = t.size();
    while (i < n) {
        while (i < n && !kParadas(t[i]))
            ++i;
        if (i == n)
            break;
        const char c = t[i];
        if (c == ';')
            return {i, i + 1, false};
        if (ehQuebra(c)) {
            // Blank lines before the next INSERT are not part of this statement: they
            // stay as empty rows.
            const std::size_t linha = DepoisDaQuebra(t, i);
            const std::size_t naoBranca = proximaLinhaNaoBranca(t, linha);
            if (linhaComecaComInsert(t, naoBranca))
                return {i, linha, false};
            i = naoBranca;
        } else if (comecaComentario(t, i)) {
            i = depoisDeComentario(t, i);
        } else if (c == '\'') {
            std::size_t k = i + 1;
            for (;;) {
                while (k < n && !paradasNasAspas(t[k]))
                    ++k;
                if (k == n)
                    return {n, n, true};
                if (t[k] == '\\') {
                    k = std::min(n, k + 2);
                    continue;
                }
                if (t[k] == '\'') {
                    if (k + 1 < n && t[k + 1] == '\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                const std::size_t linha = DepoisDaQuebra(t, k);
                if (linhaComecaComInsert(t, linha))
                    return {k, linha, true};
                k = linha;
            }
            i = k + 1;
        } else {
            ++i;
        }
    }
    return {n, n, false};
}

// Converts one statement: an INSERT with VALUES gives its rows (and, for the first one,
// the names line before them); anything else gives nothing.
class ConversorInsercoes {
public:
    ConversorInsercoes(std::string &saida, bool barras) : saida_(saida), barras_(barras) {}
    bool temInsercoes() const { return cabecalhoFeito_; }

    // Converts an INSERT with VALUES and returns true; a CREATE TABLE is kept for the
    // names of its columns; anything else is left alone.
    bool converter(std::string_view instrucao, std::string_view antes)
    {
        if (palavraEm(instrucao, 0, "create")) {
            guardarTabela(instrucao);
            return false;
        }
        if (!palavraEm(instrucao, 0, "insert"))
            return false;
        std::size_t posValues = std::string_view::npos, abre = std::string_view::npos;
        int profundidade = 0;
        percorrerForaDeAspas(instrucao, 6, barras_, [&](std::size_t i) {
            const char c = instrucao[i];
            if (c == '(') {
                if (abre == std::string_view::npos)
                    abre = i;
                ++profundidade;
            } else if (c == ')') {
                --profundidade;
            } else if (profundidade == 0 && (c == 'v' || c == 'V') && palavraEm(instrucao, i, "values")) {
                posValues = i;
                return false;
            }
            return true;
        });
        if (posValues == std::string_view::npos)
            return false; // INSERT ... SELECT and the like bring no values
        saida_.append(antes);
        if (!cabecalhoFeito_) {
            cabecalhoFeito_ = true;
            escreverCabecalho(instrucao, abre, posValues);
        }
        escreverLinhas(instrucao, posValues + 6);
        return true;
    }

private:
    // The names: the text after the statement's first "(" up to the first ")" after it.
    // Without a column list (as dump tools write), the columns of the script's CREATE TABLE
    // for that table, else coluna1, coluna2, … for the values of the first row.
    void escreverCabecalho(std::string_view instrucao, std::size_t abre, std::size_t posValues)
    {
        if (abre != std::string_view::npos) {
            const std::size_t fecha = instrucao.find(')', abre + 1);
            const std::size_t fim = fecha == std::string_view::npos ? instrucao.size() : fecha;
            saida_ += ConverterColunasSql(instrucao.substr(abre + 1, fim - abre - 1));
        } else if (const std::string *nomes = colunasDaTabela(nomeDaTabela(instrucao.substr(0, posValues)))) {
            saida_ += *nomes;
        } else {
            const std::size_t quantos = valoresDaPrimeiraLinha(instrucao, posValues + 6);
            for (std::size_t k = 1; k <= quantos; ++k)
                saida_ += (k > 1 ? ",coluna" : "coluna") + std::to_string(k);
        }
        saida_ += "\r\n";
    }

    // An identifier without its quotes ("x", `x`, [x]), its case kept.
    static std::string semAspasDeNome(std::string_view nome)
    {
        nome = aparar(nome);
        if (nome.size() >= 2
            && ((nome.front() == '"' && nome.back() == '"') || (nome.front() == '`' && nome.back() == '`')
                || (nome.front() == '[' && nome.back() == ']')))
            nome = nome.substr(1, nome.size() - 2);
        return std::string(nome);
    }

    // The table an INSERT or a CREATE TABLE names (text up to its values or columns): the
    // name after INTO or TABLE, schema and all, without quotes, in lower case.
    static std::string nomeDaTabela(std::string_view cabeca)
    {
        std::size_t i = std::string_view::npos;
        for (std::size_t k = 0; k < cabeca.size(); ++k)
            if (palavraEm(cabeca, k, "into") || palavraEm(cabeca, k, "table")) {
                i = k + 4 + (MinusculaAscii(cabeca[k]) == 't');
                break;
            }
        if (i == std::string_view::npos)
            return {};
        // IF NOT EXISTS goes; the name runs to a blank or a parenthesis outside its quotes.
        i = pularBrancosEComentarios(cabeca, i);
        if (palavraEm(cabeca, i, "if")) {
            for (const std::string_view palavra : {"if", "not", "exists"})
                if (palavraEm(cabeca, i, palavra))
                    i = pularBrancosEComentarios(cabeca, i + palavra.size());
        }
        std::string nome;
        while (i < cabeca.size() && !ehBranco(cabeca[i]) && cabeca[i] != '(') {
            const char abre = cabeca[i];
            const char fecha = abre == '"' ? '"' : abre == '`' ? '`' : abre == '[' ? ']' : '\0';
            std::size_t fim = i + 1;
            if (fecha) {
                // A quote left open runs the name to the end, never back to its start.
                const std::size_t fechada = cabeca.find(fecha, i + 1);
                fim = fechada == std::string_view::npos ? cabeca.size() : fechada + 1;
            } else {
                while (fim < cabeca.size() && !ehBranco(cabeca[fim]) && cabeca[fim] != '(' && cabeca[fim] != '.')
                    ++fim;
            }
            nome += semAspasDeNome(cabeca.substr(i, fim - i));
            i = fim;
            if (i < cabeca.size() && cabeca[i] == '.')
                nome += cabeca[i++];
        }
        for (char &c : nome)
            c = MinusculaAscii(c);
        return nome;
    }

    // The columns of a CREATE TABLE, as a names line, kept under the table's name.
    void guardarTabela(std::string_view instrucao)
    {
        const std::size_t abre = percorrerForaDeAspas(instrucao, 0, barras_, [&](std::size_t i) { return instrucao[i] != '('; });
        const std::string tabela = nomeDaTabela(instrucao.substr(0, abre));
        if (abre >= instrucao.size() || tabela.empty())
            return;
        std::string nomes;
        int profundidade = 0;
        std::size_t inicio = abre + 1;
        const auto coluna = [&](std::size_t fim) {
            const std::string_view definicao = aparar(instrucao.substr(inicio, fim - inicio));
            // Table constraints are no columns.
            for (const std::string_view palavra : {"constraint", "primary", "unique", "foreign", "check", "key",
                                                   "index", "fulltext", "spatial", "exclude", "period"})
                if (palavraEm(definicao, 0, palavra))
                    return;
            std::size_t fim_nome = 0;
            const char q = definicao.empty() ? '\0' : definicao.front();
            if (q == '"' || q == '`' || q == '[') {
                const std::size_t fecha = definicao.find(q == '[' ? ']' : q, 1);
                fim_nome = fecha == std::string_view::npos ? definicao.size() : fecha + 1;
            } else {
                while (fim_nome < definicao.size() && !ehBranco(definicao[fim_nome]))
                    ++fim_nome;
            }
            if (fim_nome == 0)
                return;
            if (!nomes.empty())
                nomes.push_back(',');
            nomes += semAspasDeNome(definicao.substr(0, fim_nome));
        };
        percorrerForaDeAspas(instrucao, abre, barras_, [&](std::size_t k) {
            const char c = instrucao[k];
            if (c == '(') {
                ++profundidade;
            } else if (c == ')') {
                if (--profundidade == 0) {
                    coluna(k);
                    return false;
                }
            } else if (c == ',' && profundidade == 1) {
                coluna(k);
                inicio = k + 1;
            }
            return true;
        });
        tabelas_[tabela] = nomes;
    }

    // The names line of the CREATE TABLE of tabela, or of one of the same name in another
    // schema; nullptr when the script has none.
    const std::string *colunasDaTabela(const std::string &tabela) const
    {
        if (const auto achada = tabelas_.find(tabela); achada != tabelas_.end())
            return &achada->second;
        const auto semEsquema = [](std::string_view nome) { return nome.substr(nome.rfind('.') + 1); };
        for (const auto &[nome, colunas] : tabelas_)
            if (semEsquema(nome) == semEsquema(tabela))
                return &colunas;
        return nullptr;
    }

    // How many values the first row after VALUES holds.
    std::size_t valoresDaPrimeiraLinha(std::string_view instrucao, std::size_t i) const
    {
        i = pularBrancosEComentarios(instrucao, i);
        std::size_t virgulas = 0;
        int profundidade = instrucao.substr(i).starts_with('(') ? 0 : 1;
        percorrerForaDeAspas(instrucao, i, barras_, [&](std::size_t k) {
            const char c = instrucao[k];
            if (c == '(')
                ++profundidade;
            else if (c == ')')
                --profundidade;
            else if (c == ',' && profundidade == 1)
                ++virgulas;
            return profundidade > 0;
        });
        return virgulas + 1;
    }

    // One line per row tuple after VALUES: (…), (…), …
    void escreverLinhas(std::string_view instrucao, std::size_t i)
    {
        for (;;) {
            i = pularBrancosEComentarios(instrucao, i);
            if (i >= instrucao.size())
                return;
            if (instrucao[i] != '(') {
                // Not a parenthesised row: the rest is taken as the value list.
                converterValores(instrucao.substr(i), saida_, barras_);
                saida_ += "\r\n";
                return;
            }
            int profundidade = 0;
            const std::size_t fecha = percorrerForaDeAspas(instrucao, i, barras_, [&](std::size_t k) {
                if (instrucao[k] == '(')
                    ++profundidade;
                else if (instrucao[k] == ')')
                    --profundidade;
                return profundidade > 0;
            });
            const std::size_t fim = std::min(fecha + 1, instrucao.size());
            converterValores(instrucao.substr(i, fim - i), saida_, barras_);
            saida_ += "\r\n";
            i = pularBrancosEComentarios(instrucao, fim);
            if (i >= instrucao.size() || instrucao[i] != ',')
                return;
            ++i;
        }
    }

    std::string &saida_;
    bool barras_;
    bool cabecalhoFeito_ = false;
    std::map<std::string, std::string> tabelas_; // names lines of the CREATE TABLEs, by table
};

// Line numbers of positions met in increasing order.
class ContadorLinhas {
public:
    explicit ContadorLinhas(std::string_view t) : t_(t) {}
    int linhaDe(std::size_t pos)
    {
        for (; ate_ < pos; ++ate_) {
            if (TerminaLinha(t_, ate_))
                ++linha_;
        }
        return linha_;
    }

private:
    std::string_view t_;
    std::size_t ate_ = 0;
    int linha_ = 1;
};

QString avisoAspasAbertas(const std::vector<int> &linhas, std::size_t total)
{
    if (total == 1)
        return QStringLiteral("Há texto entre aspas sem fechamento na instrução SQL que começa na linha %1: ela foi "
                              "lida até o começo da instrução seguinte, e seus valores podem estar incompletos.")
            .arg(linhas.front());
    QStringList numeros;
    for (int l : linhas)
        numeros << QString::number(l);
    QString texto = QStringLiteral("Há texto entre aspas sem fechamento nas instruções SQL que começam nas linhas %1")
                        .arg(numeros.join(QStringLiteral(", ")));
    if (total > linhas.size())
        texto += QStringLiteral(" e em mais %L1").arg(qulonglong(total - linhas.size()));
    return texto
           + QStringLiteral(": cada uma foi lida até o começo da instrução seguinte, e seus valores podem "
                            "estar incompletos.");
}

void gravarArquivoTrabalho(const QString &caminho, const TextoArquivo &texto)
{
    // Written beside and renamed over the old one, so a failure never leaves half a file.
    ArquivoParaGravar arquivo(caminho);
    const auto falhar = [&] {
        throw ErroEntrada(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                              .arg(NomeArquivoLegivel(caminho), arquivo.errorString()));
    };
    if (!arquivo.open(QIODevice::WriteOnly))
        falhar();
    const auto gravar = [&](std::string_view bytes) {
        if (arquivo.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            falhar();
    };
    // UTF-8 needs no conversion: its bytes go out as they are.
    const CodificacaoTexto codificacao = texto.codificacao();
    if (codificacao == CodificacaoTexto::Utf8ComMarca)
        gravar("\xEF\xBB\xBF");
    if (codificacao == CodificacaoTexto::Utf8 || codificacao == CodificacaoTexto::Utf8ComMarca)
        gravar(texto.texto());
    else
        gravar(CodificarTexto(texto.texto(), codificacao));
    if (!arquivo.commit())
        falhar();
}

} // namespace

QString MensagemSqlInvalido()
{
    return QStringLiteral("O arquivo que foi carregado não parece um arquivo SQL válido. Não existem instruções "
                          "\"insert into...\"");
}

bool ContemInsertInto(std::string_view texto)
{
    constexpr std::string_view kProcurado = "insert into";
    for (std::size_t i = 0; i + kProcurado.size() <= texto.size(); ++i) {
        if (MinusculaAscii(texto[i]) != 'i')
            continue;
        std::size_t k = 1;
        while (k < kProcurado.size() && MinusculaAscii(texto[i + k]) == kProcurado[k])
            ++k;
        if (k == kProcurado.size())
            return true;
    }
    return false;
}

std::string ConverterColunasSql(std::string_view colunas)
{
    if (temQuebra(colunas)) {
        // A list spread over lines: each name without the blanks and breaks around it.
        std::string saida;
        std::size_t i = 0;
        for (;;) {
            const std::size_t virgula = colunas.find(',', i);
            saida.append(
                aparar(colunas.substr(i, virgula == std::string_view::npos ? std::string_view::npos : virgula - i)));
            if (virgula == std::string_view::npos)
                return saida;
            saida.push_back(',');
            i = virgula + 1;
        }
    }
    return substituirTudo(substituirTudo(substituirTudo(colunas, " , ", ","), ", ", ","), " ,", ",");
}

bool DialetoMysql(std::string_view script)
{
    // The first table named, after INTO or TABLE outside comments and quotes, tells.
    bool mysql = false;
    percorrerForaDeAspas(script, 0, false, [&](std::size_t k) {
        const char c = MinusculaAscii(script[k]);
        if (c != 'i' && c != 't')
            return true;
        const std::size_t tamanho = palavraEm(script, k, "into") ? 4 : palavraEm(script, k, "table") ? 5 : 0;
        if (tamanho == 0)
            return true;
        const std::size_t nome = pularBrancosEComentarios(script, k + tamanho);
        if (nome < script.size() && palavraEm(script, nome, "if"))
            return true; // TABLE IF [NOT] EXISTS: the name comes later
        mysql = nome < script.size() && script[nome] == '`';
        return false;
    });
    return mysql;
}

std::string ConverterValoresSql(std::string_view lista, bool barras)
{
    std::string saida;
    converterValores(lista, saida, barras);
    return saida;
}

ScriptConvertido ConverterScriptSql(std::string_view t, const FuncaoProgresso &progresso)
{
    ScriptConvertido r;
    r.linhas.reserve(t.size() + t.size() / 8);
    const bool barras = DialetoMysql(t);
    ConversorInsercoes conversor(r.linhas, barras);
    ContadorLinhas contador(t);
    std::vector<int> linhasComAspas;
    std::size_t comAspas = 0;
    // Blank lines give empty rows where they stand between inserts (or before the first,
    // at the start of the file); next to comments and other statements they go with them.
    std::string brancas;
    bool entreInsercoes = true, naLinhaDaInstrucao = false;
    std::size_t i = 0, instrucoes = 0;
    bool inicioDeLinha = true;
    while (i < t.size()) {
        if (inicioDeLinha) {
            std::size_t fim = i;
            while (fim < t.size() && ehBranco(t[fim]) && !ehQuebra(t[fim]))
                ++fim;
            if (fim == t.size() || ehQuebra(t[fim])) {
                brancas.append(t.substr(i, fim - i));
                brancas.append("\r\n");
                i = fim < t.size() ? DepoisDaQuebra(t, fim) : fim;
                continue;
            }
            inicioDeLinha = false;
        }
        const char c = t[i];
        if (ehQuebra(c)) {
            i = DepoisDaQuebra(t, i);
            inicioDeLinha = true;
            naLinhaDaInstrucao = false;
        } else if (ehBranco(c)) {
            ++i;
        } else if (comecaComentario(t, i)) {
            // A comment after a statement on its line belongs to it.
            if (!naLinhaDaInstrucao) {
                entreInsercoes = false;
                brancas.clear();
            }
            i = depoisDeComentario(t, i);
        } else {
            if (progresso && ++instrucoes % 4096 == 0)
                progresso(int(i * 1000 / t.size()));
            const Instrucao instrucao = delimitarInstrucao(t, i, barras);
            if (instrucao.aspasAbertas && comAspas++ < 10)
                linhasComAspas.push_back(contador.linhaDe(i));
            entreInsercoes = conversor.converter(t.substr(i, instrucao.fim - i),
                                                 entreInsercoes ? std::string_view(brancas) : std::string_view());
            brancas.clear();
            i = instrucao.proximo;
            inicioDeLinha = i > 0 && i <= t.size() && ehQuebra(t[i - 1]);
            naLinhaDaInstrucao = !inicioDeLinha;
        }
    }
    if (entreInsercoes && conversor.temInsercoes())
        r.linhas.append(brancas);
    r.temInsercoes = conversor.temInsercoes();
    if (comAspas > 0)
        r.avisos << avisoAspasAbertas(linhasComAspas, comAspas);
    return r;
}

ResultadoSql TratarArquivoSQLEntrada(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    ResultadoSql resultado;
    resultado.script = LerArquivoTexto(caminho);
    const std::string_view script = resultado.script.texto();
    if (!ContemInsertInto(script))
        return resultado;
    // Converting takes about two fifths of the time, the grid the rest.
    const auto avancar = [&progresso](int porMil) {
        if (progresso)
            progresso(porMil);
    };
    ScriptConvertido convertido = ConverterScriptSql(script, [&avancar](int porMil) { avancar(porMil * 2 / 5); });
    if (!convertido.temInsercoes)
        return resultado;
    avancar(400);
    resultado.linhas = TextoArquivo(std::move(convertido.linhas), 0, resultado.script.codificacao());

    grade.usarRotulosA1();
    grade.setRowCount(0);
    grade.setColumnCount(0);
    grade.limparCelulasNaoFixas();
    // The lines were written with commas between the values: a first row such as (-1)
    // must not make the hyphen the delimiter.
    CarregarTextoDelimitadoDeArquivo(
        grade, resultado.linhas, [&avancar](int porMil) { avancar(400 + porMil * 3 / 5); }, ',');
    resultado.valido = true;
    resultado.avisos = convertido.avisos;
    return resultado;
}

void GravarArquivoTrabalhoSql(const ResultadoSql &resultado)
{
    gravarArquivoTrabalho(CaminhoNosDocumentos(QStringLiteral("abc.csv")), resultado.linhas);
}
