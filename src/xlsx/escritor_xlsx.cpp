#include "xlsx/escritor_xlsx.h"

#include "xls/erro_xls.h"
#include "xls/progresso_pasta.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

    const QFileInfo destino(arquivo);
    QTemporaryFile temporario(destino.absolutePath() + QStringLiteral("/.") + destino.fileName()
                              + QStringLiteral(".XXXXXX"));
    if (!temporario.open())
        throw xls::ErroXls(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(arquivo, temporario.errorString()));
    temporario.close();
    temporario.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    const QByteArray caminho = QFile::encodeName(temporario.fileName());

    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.use_zip64 = celulas > (std::size_t(1) << 22) ? LXW_TRUE : LXW_FALSE;
    Pasta pasta;
    pasta.pasta = workbook_new_opt(caminho.constData(), &opcoes);
    if (!pasta.pasta)
        throw xls::ErroXls(QStringLiteral("Não foi possível criar a pasta de trabalho %1.").arg(arquivo));

    // The rows are written to the library's temporary files; packing them takes the rest.
    xls::AvancoFolhas avanco(progresso, folhas, 0, kPorMilEmpacotando);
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
    avanco.concluido(); // the last moment the save can still be stopped
    const lxw_error erro = workbook_close(std::exchange(pasta.pasta, nullptr));
    if (erro != LXW_NO_ERROR)
        throw xls::ErroXls(falhaDaBiblioteca(erro));
    if (std::rename(caminho.constData(), QFile::encodeName(destino.absoluteFilePath()).constData()) != 0)
        throw xls::ErroXls(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(arquivo, QString::fromLocal8Bit(std::strerror(errno))));
    temporario.setAutoRemove(false);
}

} // namespace xlsx
