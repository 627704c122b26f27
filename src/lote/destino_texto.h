#pragma once
// The text and SQL output of converter on its way to a file or to standard output, in the
// encoding and with the line ends asked for. The engine writes UTF-8 or the ANSI code page
// with CR LF; this device turns UTF-8 into Windows-1252 or ISO-8859-1 when one of them is
// asked for instead of the code page, drops the byte-order mark of a UTF-8 asked for, and
// makes each CR LF a LF.

#include <QByteArray>
#include <QIODevice>
#include <string>

enum class CodificacaoSaida {
    PaginaAnsi,   // the engine's own: the ANSI code page (PLANDORA_CODEPAGE, Windows-1252)
    Windows1252,
    Iso88591,
    Utf8,
};

class DestinoTexto : public QIODevice {
public:
    struct Forma {
        CodificacaoSaida recodificarPara = CodificacaoSaida::PaginaAnsi; // Windows1252 or Iso88591: from UTF-8
        bool semMarca = false; // the byte-order mark the engine writes first goes
        bool lf = false;
    };
    // What comes is held in memory until it passes reter bytes, and only then sent to alvo:
    // up to there, a writing can still start again (standard output cannot take bytes back).
    DestinoTexto(QIODevice &alvo, Forma forma, qint64 reter = 0);

    // Sends what is held. False on a write error.
    bool concluir();
    // A character had no place in the encoding (it went as '?' and stopped the writing).
    bool foraDaPagina() const { return foraDaPagina_; }
    // Bytes reached alvo: the writing can no longer start again.
    bool enviou() const { return enviou_; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *dados, qint64 tamanho) override;

private:
    bool passar(const char *dados, std::size_t tamanho);
    bool recodificar(const char *dados, std::size_t tamanho);
    bool emitir(std::string_view bytes);

    QIODevice &alvo_;
    Forma forma_;
    qint64 reter_;
    std::string retido_;
    std::string incompleto_; // the start of a UTF-8 character cut by the end of a write
    std::string buffer_;
    std::size_t marca_ = 0;  // bytes of the byte-order mark seen so far
    bool crPendente_ = false;
    bool foraDaPagina_ = false;
    bool enviou_ = false;
};
