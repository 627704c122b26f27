/*
 * Opens a workbook's zip archive read-only with libzip and hands out its parts as byte streams. A
 * part is found by its exact name first, then ignoring case. Before a part is opened, its claimed
 * expanded size is checked against an absolute cap and against its compressed size. While it is
 * read, ParteZip counts the bytes and refuses any beyond that claim. The avanco pointer is copied
 * into each ParteZip when it is opened, so acompanhar reaches only parts opened after it, and
 * failures throw xls::ErroXls with a message in Portuguese.
 */
#include "xlsx/pacote_zip.h"

#include "xls/erro_xls.h"

#include <QFile>
#include <QLocale>
#include <zip.h>

namespace xlsx {

namespace {

constexpr uint64_t kMaxExpansao = uint64_t(2) << 30; // 2 GB
constexpr uint64_t kMaxRazao = 100;
// Below this size a part cannot harm, whatever its ratio (tiny parts compress oddly).
constexpr uint64_t kTamanhoSemRazao = uint64_t(1) << 20;

QString danificada(const QString &motivo)
{
    return QStringLiteral("A pasta de trabalho do Excel (.xlsx) está danificada: %1.").arg(motivo);
}

} // namespace

// True for a local file header or for the end record of an empty archive. False for an unreadable
// file or one shorter than four bytes.
bool comecaComoZip(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inicio = f.read(4);
    return inicio == QByteArrayLiteral("PK\x03\x04") || inicio == QByteArrayLiteral("PK\x05\x06");
}

PacoteZip::PacoteZip(const QString &arquivo)
{
    int erro = 0;
    zip_ = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!zip_) {
        // Files that cannot be reached get a plain message; any other failure is reported as
        // damage with libzip's text.
        if (erro == ZIP_ER_NOENT || erro == ZIP_ER_OPEN || erro == ZIP_ER_READ)
            throw xls::ErroXls(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(arquivo));
        zip_error_t z;
        zip_error_init_with_code(&z, erro);
        const QString texto = QString::fromUtf8(zip_error_strerror(&z));
        zip_error_fini(&z);
        throw xls::ErroXls(danificada(QStringLiteral("o pacote zip não pode ser lido (%1)").arg(texto)));
    }
}

PacoteZip::~PacoteZip()
{
    // The archive is closed without writing anything.
    if (zip_)
        zip_discard(zip_);
}

int64_t PacoteZip::indice(const QString &parte) const
{
    const QByteArray nome = parte.toUtf8();
    int64_t i = zip_name_locate(zip_, nome.constData(), ZIP_FL_ENC_GUESS);
    if (i < 0) // part names are not case-sensitive
        i = zip_name_locate(zip_, nome.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    return i;
}

bool PacoteZip::existe(const QString &parte) const { return indice(parte) >= 0; }

std::unique_ptr<ParteZip> PacoteZip::abrir(const QString &parte) const
{
    const int64_t i = indice(parte);
    if (i < 0)
        throw xls::ErroXls(danificada(QStringLiteral("falta a parte %1").arg(parte)));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || !(st.valid & ZIP_STAT_COMP_SIZE))
        throw xls::ErroXls(danificada(QStringLiteral("a parte %1 não pode ser lida").arg(parte)));
    // A 50 MB claim from 100 KB compressed is refused, since 50,000,000 / 100 exceeds 100,000. A
    // part of 1 MiB or less passes at any ratio.
    if (st.size > kMaxExpansao || (st.size > kTamanhoSemRazao && st.size / kMaxRazao > st.comp_size))
        throw xls::ErroXls(
            QStringLiteral("A pasta de trabalho foi recusada: a parte %1 se expandiria de %2 para %3 bytes, "
                           "uma compactação fora de qualquer proporção.")
                .arg(parte, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qulonglong(st.comp_size)),
                     QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qulonglong(st.size))));
    zip_file_t *f = zip_fopen_index(zip_, uint64_t(i), 0);
    if (!f) {
        // Encrypted entries get their own message, since the workbook is then protected rather
        // than damaged.
        const int codigo = zip_error_code_zip(zip_get_error(zip_));
        if (codigo == ZIP_ER_NOPASSWD || codigo == ZIP_ER_WRONGPASSWD || codigo == ZIP_ER_ENCRNOTSUPP)
            throw xls::ErroXls(QStringLiteral("A pasta de trabalho está protegida por senha e não pode ser lida."));
        throw xls::ErroXls(danificada(
            QStringLiteral("a parte %1 não pode ser lida (%2)").arg(parte, QString::fromUtf8(zip_strerror(zip_)))));
    }
    return std::unique_ptr<ParteZip>(new ParteZip(f, parte, st.size, avanco_));
}

// No ratio check here, only the claim, which the progress bar uses.
uint64_t PacoteZip::tamanho(const QString &parte) const
{
    const int64_t i = indice(parte);
    zip_stat_t st;
    zip_stat_init(&st);
    if (i < 0 || zip_stat_index(zip_, uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

ParteZip::~ParteZip() { zip_fclose(arquivo_); }

std::size_t ParteZip::ler(char *destino, std::size_t n)
{
    // One byte more than the claim is asked for, so that a part that expands beyond it is caught.
    const uint64_t resta = tamanho_ - lidos_ + 1;
    const zip_int64_t lido = zip_fread(arquivo_, destino, std::min<uint64_t>(n, resta));
    if (lido < 0)
        throw xls::ErroXls(danificada(QStringLiteral("os dados da parte %1 estão corrompidos (%2)")
                                          .arg(nome_, QString::fromUtf8(zip_file_strerror(arquivo_)))));
    lidos_ += uint64_t(lido);
    if (lidos_ > tamanho_)
        throw xls::ErroXls(
            QStringLiteral("A pasta de trabalho foi recusada: a parte %1 se expande além do tamanho que declara.")
                .arg(nome_));
    if (avanco_)
        avanco_->em(lidos_);
    return std::size_t(lido);
}

} // namespace xlsx
