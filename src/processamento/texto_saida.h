#pragma once
// Text files the program writes: every line without its trailing blanks and control
// characters, followed by CR LF, in the ANSI code page without a byte-order mark. Output
// holding a character the code page cannot represent is written as UTF-8 with a
// byte-order mark instead, so that nothing is replaced by a question mark.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QTemporaryFile;

// The line without its trailing characters of codes up to 32.
std::string_view SemBrancosFinais(std::string_view linha);

class CodificadorAnsi {
public:
    CodificadorAnsi(); // the code page of PLANDORA_CODEPAGE
    // Whether every character of the UTF-8 text exists in the code page.
    bool cabe(std::string_view utf8) const;
    // Appends the text in the code page; characters that do not fit become '?' and make
    // it return false.
    bool codificar(std::string_view utf8, std::string &destino) const;
    // Whether the code page is Windows-1252, which EscreverValor writes itself.
    bool windows1252() const { return cp1252_; }

private:
    QString pagina_;
    bool cp1252_;
};

// Appends the line to destino as a text file holds it: trailing blanks cut, in UTF-8 or
// in the code page, then CR LF. False when a character does not fit the code page.
bool AcrescentarLinhaArquivo(std::string_view utf8, bool emUtf8, const CodificadorAnsi &codificador,
                             std::string &destino);

// Writes a value of a line at p as UTF-8 (emUtf8) or in Windows-1252, in one pass, each
// byte equal to dobrar written twice (a delimiter inside a value) unless dobrar is '\0'.
// p needs room for twice the value and 16 bytes more. Returns the end of what it wrote, or
// nullptr when the value is not well-formed UTF-8 (to be encoded another way). A
// character that is not in the code page is written as '?' and sets foraDaPagina.
char *EscreverValor(std::string_view utf8, bool emUtf8, char dobrar, char *p, bool &foraDaPagina);

// Lines gathered in UTF-8, as the output memo and the output files take them. They go
// into blocks of a few megabytes; every full block is moved to a temporary file, so an
// output of any size holds one block in memory, and reading it back costs a block too.
class SaidaGerada {
public:
    SaidaGerada();
    ~SaidaGerada();
    SaidaGerada(SaidaGerada &&) noexcept;
    SaidaGerada &operator=(SaidaGerada &&) noexcept;

    void limpar();
    // Throws ErroProcessamento when the temporary file cannot be written.
    void acrescentar(std::string_view linha);
    std::size_t linhas() const { return tamanhos_.size(); }
    // Calls linha(texto) for every line, in order. Throws ErroProcessamento when the
    // temporary file cannot be read.
    void paraCadaLinha(const std::function<void(std::string_view)> &linha) const;
    // Whether every line fits the ANSI code page.
    bool cabeNaPaginaAnsi() const { return cabeNaPagina_; }

    // The lines joined by LF, for the memo, read a piece at a time: blocos() pieces, the
    // k-th one valid until the next call (buffer may hold it); and their length as a
    // QString's.
    std::size_t blocos() const { return iniciosBlocos_.size(); }
    std::string_view pedaco(std::size_t k, std::string &buffer) const;
    std::size_t unidadesUtf16() const { return unidades_ == 0 ? 0 : unidades_ - 1; }

private:
    std::string_view bloco(std::size_t k, std::string &buffer) const;
    void guardarBloco();

    std::string atual_;                      // the last block: lines, each followed by LF
    std::vector<std::size_t> iniciosBlocos_; // where each block starts in the joined text
    std::vector<uint32_t> tamanhos_;         // bytes of each line with its LF (a block holds whole lines)
    std::size_t tamanho_ = 0;
    std::size_t unidades_ = 0;
    std::unique_ptr<QTemporaryFile> guardados_; // the full blocks, one after another
    // Reading a block back moves the file's position: a save on a worker and the viewer
    // on the window's thread read one at a time.
    // Each object keeps its own lock: a move takes the lines, not it.
    struct Trava {
        std::mutex mutex;
        Trava() = default;
        Trava(Trava &&) noexcept {}
        Trava &operator=(Trava &&) noexcept { return *this; }
    };
    mutable Trava leitura_;
    CodificadorAnsi codificador_;
    bool cabeNaPagina_ = true;
};

// Writes saida to caminho (replacing it) as a text file. Throws ErroProcessamento.
// Returns whether the file went as UTF-8 with a byte-order mark. The file is written
// beside caminho and takes its place once complete; progresso, if given, is told the
// thousandths written, and when it throws the half-written file goes and caminho stays
// as it was.
bool GravarArquivoTexto(const QString &caminho, const SaidaGerada &saida,
                        const std::function<void(int porMil)> &progresso = {});
