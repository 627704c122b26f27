#pragma once
// The OLE2 compound-document container of an .xls file, through libgsf: read every
// stream of a file, and write a new file from a list of streams.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace xls {

struct FluxoOle {
    QString caminho; // stream path inside the container, '/' between storages ("Workbook")
    QByteArray dados;
    // For writing only: when set, it writes the rest of the stream after dados, a piece at
    // a time through the function it is given, so a large stream never sits whole in
    // memory; tamanhoProduzido is how many bytes it writes in all, for the progress.
    std::function<void(const std::function<void(const QByteArray &)> &escrever)> produzir = {};
    qsizetype tamanhoProduzido = 0;
};

// All streams of the container at arquivo, in container order. Throws ErroXls (a
// Portuguese message) when the file cannot be read or is not an OLE2 container.
std::vector<FluxoOle> lerFluxosOle(const QString &arquivo);

// Writes a new container holding the given streams (storages created as needed),
// first into a temporary file beside arquivo and then renamed over it, so a failure
// never leaves a half-written file. Throws ErroXls.
void gravarFluxosOle(const QString &arquivo, const std::vector<FluxoOle> &fluxos);

// A storage of the container: "" is the root. Its class id (16 bytes, empty when all
// zero) tells which program a storage belongs to, as for an object embedded in a
// workbook; the root's tells the kind of document.
struct PastaOle {
    QString caminho;
    QByteArray classe;
};

// Everything of a container that rewriting it must keep: the streams, and every
// storage (empty ones included) with its class id, the root first.
struct ConteinerOle {
    std::vector<FluxoOle> fluxos;
    std::vector<PastaOle> pastas;
};

// The same as lerFluxosOle and gravarFluxosOle, storages included. progresso, if given,
// is told the thousandths of the bytes written; when it throws, the temporary file goes
// and the exception goes on.
ConteinerOle lerConteinerOle(const QString &arquivo);
void gravarConteinerOle(const QString &arquivo, const ConteinerOle &conteiner,
                        const std::function<void(int porMil)> &progresso = {});

} // namespace xls
