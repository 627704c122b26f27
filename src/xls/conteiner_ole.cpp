// The OLE2 container of a workbook, read and written through libgsf.

#include "xls/gsf_comum.h"

#include "xls/conteiner_ole.h"
#include "xls/erro_xls.h"
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"

#include <QDir>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <exception>
#include <algorithm>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace xls {

namespace {

// A damaged directory can claim absurd sizes or nest storages without end: past these
// the file is refused instead of exhausting memory or the stack.
constexpr gsf_off_t kMaxBytesFluxo = gsf_off_t(1) << 30;
// The limit on all streams together is 2 GiB, twice the 1 GiB allowed for a single stream.
constexpr gsf_off_t kMaxBytesTotal = gsf_off_t(2) << 30;
constexpr int kMaxProfundidade = 64;
constexpr int kMaxFluxos = 100000;

const QString kNaoEhXls = QStringLiteral("O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).");

// Takes ownership of erro and frees it, so each GError must go through here only once; null gives
// an empty message.
QString textoDoErro(GError *erro)
{
    QString t = erro && erro->message ? QString::fromUtf8(erro->message) : QString();
    if (erro)
        g_error_free(erro);
    return t;
}

QString nomeArquivo(const QString &arquivo) { return NomeArquivoLegivel(QDir::toNativeSeparators(arquivo)); }

// Shared by the recursive walk: the container being filled and the running byte total checked
// against kMaxBytesTotal.
struct Leitura {
    ConteinerOle conteiner;
    gsf_off_t total = 0;
};

// A class id is reported only for an MSOLE storage whose id could be read and is not all zero; any
// other case gives an empty array.
QByteArray classeDe(GsfInfile *pasta)
{
    guint8 id[16] = {};
    if (!GSF_IS_INFILE_MSOLE(pasta) || !gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(pasta), id))
        return {};
    if (std::all_of(std::begin(id), std::end(id), [](guint8 b) { return b == 0; }))
        return {};
    return QByteArray(reinterpret_cast<const char *>(id), 16);
}

void lerFluxo(GsfInput *entrada, const QString &caminho, Leitura &leitura)
{
    const gsf_off_t tamanho = gsf_input_size(entrada);
    // Checked before resize, so a damaged size claim is refused without allocating memory for it.
    if (tamanho < 0 || tamanho > kMaxBytesFluxo || leitura.total + tamanho > kMaxBytesTotal)
        throw ErroXls(
            QStringLiteral("O arquivo está corrompido ou é grande demais para ser lido (fluxo \"%1\").").arg(caminho));
    QByteArray dados;
    dados.resize(qsizetype(tamanho));
    gsf_off_t lidos = 0;
    while (lidos < tamanho) {
        // Reads in pieces of at most 1 MiB; a 2.5 MiB stream takes three reads of 1, 1 and 0.5
        // MiB.
        const gsf_off_t bloco = std::min<gsf_off_t>(tamanho - lidos, 1 << 20);
        if (!gsf_input_read(entrada, size_t(bloco), reinterpret_cast<guint8 *>(dados.data() + lidos)))
            throw ErroXls(
                QStringLiteral("O arquivo está corrompido: não foi possível ler o fluxo \"%1\".").arg(caminho));
        lidos += bloco;
    }
    leitura.total += tamanho;
    leitura.conteiner.fluxos.push_back({caminho, std::move(dados)});
    // Streams and storages count together against kMaxFluxos, so a container full of empty
    // storages is refused as well.
    if (leitura.conteiner.fluxos.size() + leitura.conteiner.pastas.size() > std::size_t(kMaxFluxos))
        throw ErroXls(QStringLiteral("O arquivo está corrompido: o contêiner tem fluxos demais."));
}

void lerArmazenamento(GsfInfile *pasta, const QString &prefixo, int profundidade, Leitura &leitura)
{
    if (profundidade > kMaxProfundidade)
        throw ErroXls(QStringLiteral("O arquivo está corrompido: o contêiner tem pastas aninhadas demais."));
    // The storage is listed before its children, so the root ("" path) comes first. A prefix such
    // as "ObjectPool/_1/" is stored as "ObjectPool/_1".
    leitura.conteiner.pastas.push_back({prefixo.chopped(prefixo.isEmpty() ? 0 : 1), classeDe(pasta)});
    const int n = gsf_infile_num_children(pasta);
    for (int i = 0; i < n; ++i) {
        Ref<GsfInput> filho(gsf_infile_child_by_index(pasta, i));
        if (!filho)
            throw ErroXls(QStringLiteral("O arquivo está corrompido: uma entrada do contêiner não pôde ser aberta."));
        const char *nome = gsf_input_name(filho.get());
        // A child without a name gets an empty name, which leaves the path equal to the prefix.
        const QString caminho = prefixo + QString::fromUtf8(nome ? nome : "");
        // Storages report their number of children (possibly 0); streams report -1.
        if (GSF_IS_INFILE(filho.get()) && gsf_infile_num_children(GSF_INFILE(filho.get())) >= 0)
            lerArmazenamento(GSF_INFILE(filho.get()), caminho + u'/', profundidade + 1, leitura);
        else
            lerFluxo(filho.get(), caminho, leitura);
    }
}

} // namespace

// The storages are read as well, but only the streams are returned.
std::vector<FluxoOle> lerFluxosOle(const QString &arquivo) { return lerConteinerOle(arquivo).fluxos; }

void gravarFluxosOle(const QString &arquivo, const std::vector<FluxoOle> &fluxos)
{
    // No storages are passed, so storages are created only where stream paths need them, and none
    // gets a class id.
    gravarConteinerOle(arquivo, ConteinerOle{fluxos, {}});
}

ConteinerOle lerConteinerOle(const QString &arquivo)
{
    iniciarGsf();
    const QByteArray bytes = BytesDoCaminho(arquivo);
    struct stat info;
    // stat is called first so that a missing path and a path that is not a regular file (a
    // directory, for example) get their own messages.
    if (::stat(bytes.constData(), &info) != 0)
        throw ErroXls(QStringLiteral("O arquivo \"%1\" não existe.").arg(nomeArquivo(arquivo)));
    if (!S_ISREG(info.st_mode))
        throw ErroXls(QStringLiteral("\"%1\" não é um arquivo.").arg(nomeArquivo(arquivo)));

    GError *erro = nullptr;
    Ref<GsfInput> entrada(gsf_input_stdio_new(bytes.constData(), &erro));
    if (!entrada) {
        const QString detalhe = textoDoErro(erro);
        throw ErroXls(QStringLiteral("Não foi possível abrir o arquivo \"%1\"%2")
                          .arg(nomeArquivo(arquivo),
                               detalhe.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detalhe + u'.'));
    }
    erro = nullptr;
    Ref<GsfInfile> ole(gsf_infile_msole_new(entrada.get(), &erro));
    if (!ole) {
        // Only frees the error. The libgsf detail is dropped, and every failure to parse the
        // container gets the same "not an .xls" message.
        textoDoErro(erro);
        throw ErroXls(kNaoEhXls);
    }
    Leitura leitura;
    lerArmazenamento(ole.get(), QString(), 0, leitura);
    return std::move(leitura.conteiner);
}

void gravarConteinerOle(const QString &arquivo, const ConteinerOle &conteiner,
                        const std::function<void(int porMil)> &progresso)
{
    iniciarGsf();
    const std::vector<FluxoOle> &fluxos = conteiner.fluxos;
    for (const PastaOle &p : conteiner.pastas) {
        // Paths are checked before the temporary file exists, so a bad path leaves nothing behind.
        // A storage may have the empty root path, but a stream may not. A class id must be empty
        // or exactly 16 bytes.
        if (p.caminho.startsWith(u'/') || p.caminho.endsWith(u'/') || p.caminho.contains(QStringLiteral("//"))
            || (!p.classe.isEmpty() && p.classe.size() != 16))
            throw ErroXls(QStringLiteral("Pasta inválida no contêiner: \"%1\".").arg(p.caminho));
    }
    for (const FluxoOle &f : fluxos) {
        if (f.caminho.isEmpty() || f.caminho.startsWith(u'/') || f.caminho.endsWith(u'/')
            || f.caminho.contains(QStringLiteral("//")))
            throw ErroXls(QStringLiteral("Nome de fluxo inválido no contêiner: \"%1\".").arg(f.caminho));
    }
    // Written beside the file (the one a symbolic link points at) and put in its place once whole.
    CaminhoParaGravar temporario(arquivo);
    // Every failure after the temporary file is created goes through here, so the temporary file
    // is removed before ErroXls is thrown.
    auto falhar = [&](const QString &motivo) {
        temporario.descartar();
        throw ErroXls(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(nomeArquivo(arquivo), motivo));
    };
    if (!temporario.criado())
        falhar(temporario.erro() + u'.');

    GError *erro = nullptr;
    GsfOutput *saida = gsf_output_stdio_new(temporario.temporario().constData(), &erro);
    if (!saida) {
        const QString detalhe = textoDoErro(erro);
        falhar(detalhe.isEmpty() ? QStringLiteral("a pasta não aceita novos arquivos.") : detalhe);
    }
    GsfOutfile *raiz = gsf_outfile_msole_new(saida);
    if (!raiz) {
        // raiz was never created, so the sink is closed and released here before failing.
        gsf_output_close(saida);
        g_object_unref(saida);
        falhar(QStringLiteral("erro interno ao criar o contêiner."));
    }

    bool ok = true;
    // What stopped the writing from outside (the caller's progress), thrown again once
    // the container is closed and the temporary file removed.
    std::exception_ptr interrupcao;
    // The total counts the streams that are produced as well as the stored data. With 4 MiB in all
    // and 1 MiB written, progress gets 250.
    qsizetype total = 0, escritos = 0;
    for (const FluxoOle &f : fluxos)
        total += f.dados.size() + f.tamanhoProduzido;
    const auto informar = [&] {
        if (!progresso)
            return;
        // An exception from the caller's progress is kept instead of passing through libgsf. ok
        // turns false, so the writing stops and the objects are still closed.
        try {
            progresso(total > 0 ? int(escritos * 1000 / total) : 0);
        } catch (...) {
            interrupcao = std::current_exception();
            ok = false;
        }
    };
    informar();
    // Storages created so far, by path; closed after their streams, innermost first.
    std::map<QString, GsfOutfile *> pastas;
    std::vector<GsfOutfile *> ordemPastas;
    // Creates missing storages one level at a time and remembers each by its path. For "A/B" it
    // creates "A" and then "A/B" inside it, and adds both to ordemPastas in that order.
    auto pastaDe = [&](const QString &caminhoPasta) -> GsfOutfile * {
        if (caminhoPasta.isEmpty())
            return raiz;
        auto it = pastas.find(caminhoPasta);
        if (it != pastas.end())
            return it->second;
        GsfOutfile *pai = raiz;
        QString parcial;
        for (const QString &parte : caminhoPasta.split(u'/')) {
            parcial = parcial.isEmpty() ? parte : parcial + u'/' + parte;
            auto achada = pastas.find(parcial);
            if (achada != pastas.end()) {
                pai = achada->second;
                continue;
            }
            GsfOutput *nova = gsf_outfile_new_child(pai, parte.toUtf8().constData(), TRUE);
            if (!nova)
                return nullptr;
            pai = GSF_OUTFILE(nova);
            pastas[parcial] = pai;
            ordemPastas.push_back(pai);
        }
        return pai;
    };

    // Storages are created first, in the order listed, so empty storages exist too and their class
    // ids are set before any stream is written.
    for (const PastaOle &p : conteiner.pastas) {
        GsfOutfile *pasta = pastaDe(p.caminho);
        if (!pasta) {
            ok = false;
            break;
        }
        if (!p.classe.isEmpty())
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(pasta),
                                           reinterpret_cast<const guint8 *>(p.classe.constData()));
    }
    for (const FluxoOle &f : fluxos) {
        if (!ok)
            break;
        // A stream is placed in the storage before its last slash: "A/B/x" goes in "A/B" with the
        // name "x", and "Workbook" goes in the root.
        const qsizetype barra = f.caminho.lastIndexOf(u'/');
        GsfOutfile *pai = pastaDe(barra < 0 ? QString() : f.caminho.left(barra));
        if (!pai) {
            ok = false;
            break;
        }
        GsfOutput *fluxo = gsf_outfile_new_child(pai, f.caminho.mid(barra + 1).toUtf8().constData(), FALSE);
        if (!fluxo) {
            ok = false;
            break;
        }
        const auto escrever = [&](const QByteArray &dados) {
            const char *p = dados.constData();
            qsizetype resta = dados.size();
            // Writes at most 1 MiB per call and reports progress after each successful block. It
            // stops as soon as a write fails or progress turns ok false.
            while (ok && resta > 0) {
                const qsizetype bloco = std::min<qsizetype>(resta, 1 << 20);
                ok = gsf_output_write(fluxo, size_t(bloco), reinterpret_cast<const guint8 *>(p));
                p += bloco;
                resta -= bloco;
                escritos += bloco;
                if (ok)
                    informar();
            }
        };
        escrever(f.dados);
        if (f.produzir && ok) {
            // Thrown from inside the producer's callback to unwind it once writing has stopped,
            // and swallowed here. Any other exception from the producer is kept like a progress
            // exception.
            struct EscritaParada {}; // a write failed or the progress stopped it: no more pieces
            try {
                f.produzir([&](const QByteArray &pedaco) {
                    escrever(pedaco);
                    if (!ok)
                        throw EscritaParada{};
                });
            } catch (const EscritaParada &) {
            } catch (...) {
                interrupcao = std::current_exception();
                ok = false;
            }
        }
        // The stream is closed and released even when writing failed, and a failed close also
        // turns ok false.
        ok = gsf_output_close(fluxo) && ok;
        g_object_unref(fluxo);
        if (!ok)
            break;
    }
    // Reverse creation order closes each storage before the storage that holds it.
    for (auto it = ordemPastas.rbegin(); it != ordemPastas.rend(); ++it) {
        ok = gsf_output_close(GSF_OUTPUT(*it)) && ok;
        g_object_unref(*it);
    }
    ok = gsf_output_close(GSF_OUTPUT(raiz)) && ok;
    g_object_unref(raiz);
    // The sink's error message is read before the sink is closed and released, to give the failure
    // message its detail.
    const GError *erroSaida = gsf_output_error(saida);
    QString detalhe = erroSaida && erroSaida->message ? QString::fromUtf8(erroSaida->message) : QString();
    // Closing raiz may already have closed the sink, so it is closed here only if it is still
    // open.
    if (!gsf_output_is_closed(saida))
        ok = gsf_output_close(saida) && ok;
    g_object_unref(saida);
    // An interruption takes precedence over any write failure. The temporary file goes, and the
    // caller's own exception is thrown again without being wrapped in ErroXls.
    if (interrupcao) {
        temporario.descartar();
        std::rethrow_exception(interrupcao);
    }
    if (!ok)
        falhar(detalhe.isEmpty() ? QStringLiteral("falha de escrita (disco cheio ou sem permissão?).") : detalhe);

    // Only here does the finished temporary file take the place of arquivo; every earlier failure
    // leaves the existing file as it was.
    if (!temporario.concluir()) // an existing file keeps its permissions
        falhar(temporario.erro() + u'.');
}

} // namespace xls
