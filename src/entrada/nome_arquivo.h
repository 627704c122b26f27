#pragma once
// Opening a file by the name the user gave, whatever its bytes (nucleo/nome_em_bytes.h).

#include "nucleo/nome_em_bytes.h"

#include <QString>

// Of argv, the argument that Qt decoded as decodificado (replacing bytes that are no
// UTF-8), as NomeArquivoDeBytes keeps it; decodificado itself when none matches.
QString ArgumentoComoNomeArquivo(int argc, char **argv, const QString &decodificado);

// A path under which any library opens the file named caminho: caminho itself, or, for a
// name with bytes that are no UTF-8 (kept as NomeArquivoDeBytes does, or shown as U+FFFD
// where exactly one entry of its folder matches), /proc/self/fd/N of the file, held open
// while this lives.
class CaminhoParaAbrir {
public:
    explicit CaminhoParaAbrir(const QString &caminho);
    ~CaminhoParaAbrir();
    CaminhoParaAbrir(const CaminhoParaAbrir &) = delete;
    CaminhoParaAbrir &operator=(const CaminhoParaAbrir &) = delete;
    const QString &caminho() const { return caminho_; }

private:
    QString caminho_;
    int fd_ = -1;
};
