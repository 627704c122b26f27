/*
 * Builds a JSON tree that stores only byte offsets. The constructor parses the whole text once,
 * recording where the root value starts and how many children it has; any ErroEntrada leaves the
 * tree empty. Later calls start a fresh AnalisadorJson with umValor at a stored offset. This way
 * filhos reads one level of a container, and the text functions read one token or value, each
 * stopping at the end of that value.
 */
#include "entrada/arvore_json.h"

#include "entrada/analisador_json.h"
#include "entrada/erro_entrada.h"

namespace {

using Token = AnalisadorJson::Token;

// Cuts a long text for display at a character boundary.
std::string cortado(std::string texto)
{
    if (texto.size() <= ArvoreJson::kMaximoExibido)
        return texto;
    std::size_t fim = ArvoreJson::kMaximoExibido;
    // Backs up over UTF-8 continuation bytes so a character is never split. If a two-byte
    // character fills bytes 999 and 1000, texto[1000] is a continuation byte, fim becomes 999, and
    // the whole character is dropped.
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80)
        --fim;
    texto.resize(fim);
    return texto + "…";
}

} // namespace

ArvoreJson::ArvoreJson(TextoArquivo texto) : texto_(std::move(texto))
{
    try {
        AnalisadorJson analisador(texto_.texto());
        const Token t = analisador.proximo();
        raiz_.valor = analisador.posicao();
        if (t == Token::InicioObjeto || t == Token::InicioVetor)
            raiz_.filhos = analisador.pularConteudo();
        // This call throws if any text follows the root value, which empties the tree just as a
        // syntax error does.
        analisador.proximo(); // nothing may follow
        vazia_ = false;
    } catch (const ErroEntrada &) {
        raiz_ = No();
    }
}

bool ArvoreJson::agrupa(const No &no) const
{
    const std::string_view t = texto_.texto();
    return !vazia_ && no.valor < t.size() && (t[no.valor] == '{' || t[no.valor] == '[');
}

std::vector<ArvoreJson::No> ArvoreJson::filhos(const No &no) const
{
    std::vector<No> lista;
    if (!agrupa(no))
        return lista;
    lista.reserve(std::size_t(no.filhos));
    // The text was checked when the tree was made: reading it again cannot fail.
    AnalisadorJson analisador(texto_.texto(), no.valor, true);
    // The first token is the container's own opener. pularConteudo then skips each child container
    // whole, so every later proximo meets a direct child.
    const bool objeto = analisador.proximo() == Token::InicioObjeto;
    for (;;) {
        Token t = analisador.proximo();
        if (t == Token::FimObjeto || t == Token::FimVetor || t == Token::Fim)
            return lista;
        No filho;
        if (objeto) {
            // A member's nome is the position of its Nome token, its opening quote; the next token
            // is its value.
            filho.nome = analisador.posicao();
            t = analisador.proximo();
        }
        filho.valor = analisador.posicao();
        if (t == Token::InicioObjeto || t == Token::InicioVetor)
            filho.filhos = analisador.pularConteudo();
        lista.push_back(filho);
    }
}

std::string ArvoreJson::textoDoValor(const No &no, bool documento) const
{
    AnalisadorJson analisador(texto_.texto(), no.valor, true);
    const Token t = analisador.proximo();
    // Only the document's own lone string is shown without quotes; any other value goes out as
    // compact JSON.
    if (documento && t == Token::Texto)
        return std::string(analisador.valor());
    std::string texto;
    EscreverValorCompacto(analisador, t, texto);
    return texto;
}

std::string ArvoreJson::textoDocumento() const
{
    if (vazia_)
        return {};
    if (!agrupa(raiz_))
        return cortado(textoDoValor(raiz_, true));
    const bool objeto = texto_.texto()[raiz_.valor] == '{';
    return std::string(objeto ? "{}" : "[]") + " (" + std::to_string(raiz_.filhos) + ")";
}

std::string ArvoreJson::nomeDoMembro(const No &no) const
{
    if (no.nome == No::kSemNome)
        return {};
    // Started at the name's quote in state Valor, the parser reads the name as a Texto token with
    // its escapes resolved.
    AnalisadorJson nome(texto_.texto(), no.nome, true);
    nome.proximo();
    return std::string(nome.valor());
}

std::string ArvoreJson::textoFilho(const No &no, std::size_t indice) const
{
    std::string texto;
    if (no.nome != No::kSemNome) {
        texto = nomeDoMembro(no);
        texto += " : ";
    } else {
        texto.push_back('[');
        texto += std::to_string(indice);
        texto += "] ";
    }
    if (!agrupa(no))
        return cortado(texto + textoDoValor(no, false));
    const bool objeto = texto_.texto()[no.valor] == '{';
    texto += objeto ? " {}" : " []";
    // An array inside an array shows no count.
    if (objeto || no.nome != No::kSemNome)
        texto += " (" + std::to_string(no.filhos) + ")";
    return cortado(std::move(texto));
}
