#include "xlsx/escritor_xlsx.h"

#include "xls/erro_xls.h"
#include "xls/progresso_pasta.h"
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"

#include <QLocale>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <string>
#include <xlsxwriter.h>

namespace xlsx {

namespace {

QString numero(long long n) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n); }

// Characters as the spreadsheet counts them (UTF-16 units), from UTF-8.
std::size_t caracteres(std::string_view utf8)
{
    std::size_t n = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

// A text holding "_x" + four hex digits + "_" would be read back as the character those
// digits name: its underscore is written as "_x005F_", as the spreadsheet does.
void protegerSequencias(std::string &texto)
{
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    for (std::size_t i = texto.find("_x"); i != std::string::npos; i = texto.find("_x", i + 1)) {
        if (i + 7 > texto.size() || texto[i + 6] != '_' || !hex(texto[i + 2]) || !hex(texto[i + 3])
            || !hex(texto[i + 4]) || !hex(texto[i + 5]))
            continue;
        texto.replace(i, 1, "_x005F_");
        i += 6;
    }
}

QString falhaDaBiblioteca(lxw_error erro)
{
    return QStringLiteral("Não foi possível gravar a pasta de trabalho: %1.")
        .arg(QString::fromUtf8(lxw_strerror(erro)));
}

struct Pasta {
    lxw_workbook *pasta = nullptr;
    ~Pasta()
    {
        if (pasta)
            lxw_workbook_free(pasta); // after a failure: nothing is written
    }
};

// Packs pasta into its file on a thread that this call starts and joins, so that progresso
// keeps being told a rising share past kPorMilEmpacotando (an estimate from the time the rows
// took: the packing reports nothing), and 999 once it is packed. If progresso throws, the
// packing is let end (the library cannot be stopped midway) and the exception goes on: the
// caller's temporary is then whole and removed by its owner, nothing runs on behind it.
lxw_error empacotar(lxw_workbook *pasta, const xls::ProgressoPasta &progresso, int folhas,
                    std::chrono::steady_clock::duration linhas)
{
    if (!progresso)
        return workbook_close(pasta);
    std::mutex trava;
    std::condition_variable mudou;
    bool terminou = false;
    lxw_error erro = LXW_NO_ERROR;
    std::thread empacotador([&] {
        const lxw_error resultado = workbook_close(pasta);
        const std::lock_guard bloqueio(trava);
        erro = resultado;
        terminou = true;
        mudou.notify_all();
    });

    using namespace std::chrono;
    const auto inicio = steady_clock::now();
    // Packing takes about four times as long as writing the rows did.
    const double escala = std::max(0.05, 4 * duration<double>(linhas).count());
    try {
        for (;;) {
            {
                std::unique_lock bloqueio(trava);
                if (mudou.wait_for(bloqueio, milliseconds(40), [&] { return terminou; }))
                    break;
            }
            const double t = duration<double>(steady_clock::now() - inicio).count() / escala;
            progresso(folhas, folhas, kPorMilEmpacotando + 1 + int((998 - kPorMilEmpacotando) * t / (t + 1)));
        }
        empacotador.join();
        // The last moment to stop: the packed file has not yet taken the target's place.
        if (erro == LXW_NO_ERROR)
            progresso(folhas, folhas, 999);
        return erro;
    } catch (...) {
        if (empacotador.joinable())
            empacotador.join();
        throw;
    }
}

} // namespace

void gravarPastaNova(const QString &arquivo, const std::vector<const xls::FonteFolha *> &folhas,
                     const xls::ProgressoPasta &progresso)
{
    std::size_t celulas = 0;
    for (const xls::FonteFolha *f : folhas) {
        if (f->linhas() > kMaxLinhas || f->colunas() > kMaxColunas)
            throw xls::ErroXls(
                QStringLiteral("A planilha tem %1 linhas por %2 colunas, mais do que uma planilha do Excel "
                               "comporta (%3 por %4).")
                    .arg(numero(f->linhas()), numero(f->colunas()), numero(kMaxLinhas), numero(kMaxColunas)));
        celulas += std::size_t(std::max(0, f->linhas())) * std::size_t(std::max(0, f->colunas()));
    }

    // Written beside the file (the one a symbolic link points at) and put in its place once whole.
    CaminhoParaGravar temporario(arquivo);
    if (!temporario.criado())
        throw xls::ErroXls(QStringLiteral("Não foi possível criar o arquivo %1: %2.")
                               .arg(NomeArquivoLegivel(arquivo), temporario.erro()));
    const QByteArray caminho = temporario.temporario();

    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.use_zip64 = celulas > (std::size_t(1) << 22) ? LXW_TRUE : LXW_FALSE;
    Pasta pasta;
    pasta.pasta = workbook_new_opt(caminho.constData(), &opcoes);
    if (!pasta.pasta)
        throw xls::ErroXls(QStringLiteral("Não foi possível criar a pasta de trabalho %1.").arg(NomeArquivoLegivel(arquivo)));

    // The rows are written to the library's temporary files; packing them takes the rest.
    xls::AvancoFolhas avanco(progresso, folhas, 0, kPorMilEmpacotando);
    const auto inicio = std::chrono::steady_clock::now();
    std::string texto;
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        const xls::FonteFolha &folha = *folhas[i];
        const QByteArray nome = QStringLiteral("Planilha%1").arg(i + 1).toUtf8();
        lxw_worksheet *planilha = workbook_add_worksheet(pasta.pasta, nome.constData());
        if (!planilha)
            throw xls::ErroXls(QStringLiteral("Não foi possível criar a planilha %1.").arg(QString::fromUtf8(nome)));
        for (int r = 0; r < folha.linhas(); ++r) {
            avanco.linha(int(i), r);
            for (int c = 0; c < folha.colunas(); ++c) {
                const std::string_view t = folha.textoUtf8(r, c);
                if (t.empty())
                    continue;
                if (caracteres(t) > std::size_t(xls::kMaxCaracteresCelula))
                    throw xls::ErroXls(QStringLiteral("A célula da linha %1, coluna %2 da planilha %3 tem mais de %4 "
                                                      "caracteres, o máximo de uma célula do Excel.")
                                           .arg(numero(r + 1), numero(c + 1), QString::fromUtf8(nome),
                                                numero(xls::kMaxCaracteresCelula)));
                texto.assign(t);
                protegerSequencias(texto);
                if (const lxw_error erro =
                        worksheet_write_string(planilha, lxw_row_t(r), lxw_col_t(c), texto.c_str(), nullptr))
                    throw xls::ErroXls(falhaDaBiblioteca(erro));
            }
        }
    }
    avanco.concluido();
    // Packing frees the workbook whatever its outcome; a stop leaves the temporary to its owner.
    const lxw_error erro = empacotar(std::exchange(pasta.pasta, nullptr), progresso,
                                     int(folhas.size()), std::chrono::steady_clock::now() - inicio);
    if (erro != LXW_NO_ERROR)
        throw xls::ErroXls(falhaDaBiblioteca(erro));
    if (!temporario.concluir())
        throw xls::ErroXls(QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                               .arg(NomeArquivoLegivel(arquivo), temporario.erro()));
}

} // namespace xlsx
