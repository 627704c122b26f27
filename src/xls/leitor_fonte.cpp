#include "xls/gsf_comum.h"

#include "xls/leitor_fonte.h"

#include "xls/erro_xls.h"
#include "xls/leitor_fluxo.h"

#include <QFile>
#include <QFileInfo>

namespace xls {

namespace {

// Reads the stream in blocks of kBloco bytes into a window that always holds a whole
// record (a record is at most 4 + 65535 bytes).
class FonteGsf : public FonteRegistros {
public:
    FonteGsf(Ref<GsfInput> arquivo, Ref<GsfInfile> ole, Ref<GsfInput> fluxo)
        : arquivo_(std::move(arquivo)), ole_(std::move(ole)), fluxo_(std::move(fluxo)),
          // A damaged directory may claim any size: no stream is larger than its file.
          tamanho_(std::size_t(
              std::max<gsf_off_t>(0, std::min(gsf_input_size(fluxo_.get()), gsf_input_size(arquivo_.get())))))
    {
    }

    bool proximo(RegistroBiff &r) override
    {
        if (!garantir(4)) {
            truncado_ = pos_ < tamanho_;
            return false;
        }
        const uint8_t *p = janela_.data() + (pos_ - inicio_);
        const uint16_t id = uint16_t(p[0] | (p[1] << 8));
        const std::size_t n = std::size_t(p[2] | (p[3] << 8));
        if (!garantir(4 + n)) {
            truncado_ = true;
            return false;
        }
        p = janela_.data() + (pos_ - inicio_);
        r.id = id;
        r.posicao = pos_;
        r.dados = std::span<const uint8_t>(p + 4, n);
        pos_ += 4 + n;
        return true;
    }

    uint16_t idSeguinte() override
    {
        if (!garantir(4))
            return 0;
        const uint8_t *p = janela_.data() + (pos_ - inicio_);
        return uint16_t(p[0] | (p[1] << 8));
    }

    void irPara(std::size_t posicao) override
    {
        pos_ = posicao;
        truncado_ = false;
    }
    std::size_t tamanho() const override { return tamanho_; }
    bool truncado() const override { return truncado_; }

private:
    static constexpr std::size_t kBloco = 1 << 18;

    // Makes bytes [pos_, pos_ + n) available in the window; false when the stream ends first.
    bool garantir(std::size_t n)
    {
        if (pos_ > tamanho_ || n > tamanho_ - pos_)
            return false;
        if (pos_ >= inicio_ && pos_ + n <= inicio_ + janela_.size())
            return true;
        const std::size_t quanto = std::min(tamanho_ - pos_, std::max(n, kBloco));
        janela_.resize(quanto);
        if (gsf_input_seek(fluxo_.get(), gsf_off_t(pos_), G_SEEK_SET)
            || !gsf_input_read(fluxo_.get(), quanto, janela_.data())) {
            janela_.clear();
            inicio_ = 0;
            tamanho_ = pos_; // the container cannot give more: the stream ends here
            return false;
        }
        inicio_ = pos_;
        if (avanco_)
            avanco_->em(pos_);
        return true;
    }

    Ref<GsfInput> arquivo_;
    Ref<GsfInfile> ole_;
    Ref<GsfInput> fluxo_;
    std::size_t tamanho_;
    std::vector<uint8_t> janela_;
    std::size_t inicio_ = 0, pos_ = 0;
    bool truncado_ = false;
};

} // namespace

std::unique_ptr<FonteRegistros> abrirFonteArquivo(const QString &arquivo)
{
    iniciarGsf();
    const QFileInfo info(arquivo);
    if (!info.exists())
        throw ErroXls(QStringLiteral("O arquivo \"%1\" não existe.").arg(info.fileName()));
    if (!info.isFile())
        throw ErroXls(QStringLiteral("\"%1\" não é um arquivo.").arg(info.fileName()));

    GError *erro = nullptr;
    Ref<GsfInput> entrada(gsf_input_stdio_new(QFile::encodeName(arquivo).constData(), &erro));
    if (!entrada) {
        const QString motivo = erro ? QString::fromUtf8(erro->message) : QString();
        g_clear_error(&erro);
        throw ErroXls(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\"%2")
                .arg(info.fileName(), motivo.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + motivo + u'.'));
    }
    Ref<GsfInfile> ole(gsf_infile_msole_new(entrada.get(), &erro));
    g_clear_error(&erro);
    if (!ole)
        throw ErroXls(mensagemNaoEhXls());

    // Excel 97 and later name the stream "Workbook", Excel 5.0/95 "Book". A "Book" alone
    // is read too: its first record tells the version (a few tools write BIFF8 there).
    int livro = -1, livroAntigo = -1;
    const int n = gsf_infile_num_children(ole.get());
    for (int i = 0; i < n; ++i) {
        const char *nome = gsf_infile_name_by_index(ole.get(), i);
        const QString s = QString::fromUtf8(nome ? nome : "");
        if (s.compare(u"Workbook", Qt::CaseInsensitive) == 0)
            livro = i;
        else if (s.compare(u"Book", Qt::CaseInsensitive) == 0)
            livroAntigo = i;
    }
    if (livro < 0)
        livro = livroAntigo;
    if (livro < 0)
        throw ErroXls(mensagemNaoEhXls());
    Ref<GsfInput> fluxo(gsf_infile_child_by_index(ole.get(), livro));
    if (!fluxo)
        throw ErroXls(
            QStringLiteral("O arquivo está truncado ou corrompido: a pasta de trabalho não pôde ser aberta."));
    return std::make_unique<FonteGsf>(std::move(entrada), std::move(ole), std::move(fluxo));
}

} // namespace xls
