#pragma once
// A JSON reader that walks a UTF-8 text once, front to back, handing out one token at a
// time and checking the grammar as it goes. Names and strings come with their escapes
// resolved, numbers as the text they were written with (1.50 stays 1.50), so nothing is
// lost between the file and the grid. Open objects and arrays are kept in a byte stack
// instead of in recursion: any depth the memory holds is fine.
//
// Beyond the standard it accepts raw control characters inside strings, as many writers
// leave them. A syntax error throws ErroEntrada with what was wrong and where (line and
// column, from 1; the column counts characters).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class AnalisadorJson {
public:
    enum class Token : uint8_t {
        InicioObjeto,
        FimObjeto,
        InicioVetor,
        FimVetor,
        Nome, // a member's name; its value comes next
        Texto,
        Numero,
        Verdadeiro,
        Falso,
        Nulo,
        Fim // the whole text was read
    };

    // Reads texto from inicio. With umValor, reading stops after the first complete value
    // (the rest of the text is not looked at): for reading a piece of a text known to be valid.
    explicit AnalisadorJson(std::string_view texto, std::size_t inicio = 0, bool umValor = false);

    Token proximo();

    // Nome and Texto: the characters, escapes resolved; Numero: its literal text. Valid
    // until the next call.
    std::string_view valor() const { return valor_; }
    // Whether valor() is a piece of the text given (no escapes in it).
    bool valorNoTexto() const { return valorNoTexto_; }
    // Where the last token starts in the text.
    std::size_t posicao() const { return inicioToken_; }
    // How far reading has got, in bytes of the text.
    std::size_t lido() const { return std::size_t(p_ - base_); }
    // Objects and arrays open after the last token.
    std::size_t profundidade() const { return pilha_.size(); }

    // Reads the rest of the object or array whose start was the last token, checking it;
    // returns how many members or elements it had.
    std::size_t pularConteudo();

    // "linha L, coluna C" of a position of texto.
    static std::string descreverPosicao(std::string_view texto, std::size_t posicao);

private:
    enum class Estado : uint8_t {
        Valor,
        PrimeiroMembro,
        PrimeiroElemento,
        DepoisDoValor,
        Fim,
        Encerrado
    };

    Token lerValor();
    Token lerNome();
    Token fechar(char esperado);
    void lerTexto();
    void lerNumero();
    Token lerLiteral(std::string_view palavra, Token token);
    void valorLido();
    void pularEspacos();
    [[noreturn]] void falhar(const char *p, const std::string &motivo) const;

    const char *base_, *p_, *fim_;
    Estado estado_ = Estado::Valor;
    bool umValor_;
    std::vector<uint8_t> pilha_; // 1 object, 0 array
    std::string_view valor_;
    bool valorNoTexto_ = false;
    std::size_t inicioToken_ = 0;
    std::string buffer_;
};

// Appends the value whose first token was just read, in compact form: no blanks or line
// breaks between tokens, strings and names through EscreverTextoJson, numbers as written.
void EscreverValorCompacto(AnalisadorJson &analisador, AnalisadorJson::Token primeiro, std::string &saida);
