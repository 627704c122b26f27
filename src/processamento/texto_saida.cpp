#include "processamento/texto_saida.h"

#include "entrada/cp1252.h"
#include "entrada/leitura_texto.h"
#include "processamento/erro_processamento.h"

#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <QStringEncoder>

namespace {

bool ehCp1252(const QString &pagina)
{
    return pagina.compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0
           || pagina.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0;
}

// The first byte at or after de that is not ASCII, or s.size(); eight bytes at a time.
std::size_t proximoNaoAscii(std::string_view s, std::size_t de)
{
    while (de + 8 <= s.size()) {
        std::uint64_t palavra;
        std::memcpy(&palavra, s.data() + de, 8);
        if (palavra & 0x8080808080808080ull)
            break;
        de += 8;
    }
    while (de < s.size() && static_cast<unsigned char>(s[de]) < 0x80)
        ++de;
    return de;
}

} // namespace

std::string_view SemBrancosFinais(std::string_view linha)
{
    while (!linha.empty() && static_cast<unsigned char>(linha.back()) <= 32)
        linha.remove_suffix(1);
    return linha;
}

CodificadorAnsi::CodificadorAnsi() : pagina_(PaginaDeCodigoAnsi()), cp1252_(ehCp1252(pagina_)) {}

bool CodificadorAnsi::cabe(std::string_view utf8) const
{
    std::size_t p = proximoNaoAscii(utf8, 0);
    if (p == utf8.size())
        return true;
    if (!cp1252_) {
        QStringEncoder codificador(pagina_.toLatin1().constData());
        (void)QByteArray(codificador(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
        return !codificador.hasError();
    }
    while (p < utf8.size()) {
        if (ByteCp1252(ProximoCodigoUtf8(utf8, p)) < 0)
            return false;
        p = proximoNaoAscii(utf8, p);
    }
    return true;
}

bool CodificadorAnsi::codificar(std::string_view utf8, std::string &destino) const
{
    std::size_t p = proximoNaoAscii(utf8, 0);
    destino.append(utf8.substr(0, p));
    if (p == utf8.size())
        return true;
    if (!cp1252_) {
        QStringEncoder codificador(pagina_.toLatin1().constData());
        const QByteArray bytes = codificador(QString::fromUtf8(utf8.data() + p, qsizetype(utf8.size() - p)));
        destino.append(bytes.constData(), std::size_t(bytes.size()));
        return !codificador.hasError();
    }
    bool coube = true;
    while (p < utf8.size()) {
        const int b = ByteCp1252(ProximoCodigoUtf8(utf8, p));
        coube = coube && b >= 0;
        destino.push_back(b < 0 ? '?' : char(b));
        const std::size_t ascii = proximoNaoAscii(utf8, p);
        destino.append(utf8.substr(p, ascii - p));
        p = ascii;
    }
    return coube;
}

namespace {
constexpr std::size_t kBlocoSaida = std::size_t(4) << 20;
}

void SaidaGerada::limpar()
{
    blocos_ = {};
    iniciosBlocos_ = {};
    inicios_ = {};
    tamanho_ = 0;
    cabeNaPagina_ = true;
}

void SaidaGerada::acrescentar(std::string_view linha)
{
    const std::size_t ocupa = linha.size() + 1;
    if (blocos_.empty() || blocos_.back().capacity() - blocos_.back().size() < ocupa) {
        iniciosBlocos_.push_back(tamanho_);
        blocos_.emplace_back().reserve(std::max(kBlocoSaida, ocupa));
    }
    std::string &bloco = blocos_.back();
    inicios_.push_back(tamanho_);
    bloco.append(linha);
    bloco.push_back('\n');
    tamanho_ += ocupa;
    if (cabeNaPagina_)
        cabeNaPagina_ = codificador_.cabe(linha);
}

std::string_view SaidaGerada::linha(std::size_t i) const
{
    const std::size_t inicio = inicios_[i];
    const std::size_t k =
        std::size_t(std::upper_bound(iniciosBlocos_.begin(), iniciosBlocos_.end(), inicio) - iniciosBlocos_.begin())
        - 1;
    const std::size_t fimBloco = iniciosBlocos_[k] + blocos_[k].size();
    const std::size_t fim = i + 1 < inicios_.size() && inicios_[i + 1] < fimBloco ? inicios_[i + 1] : fimBloco;
    return std::string_view(blocos_[k]).substr(inicio - iniciosBlocos_[k], fim - inicio - 1);
}

std::vector<std::string_view> SaidaGerada::textoEmPedacos() const
{
    std::vector<std::string_view> pedacos(blocos_.begin(), blocos_.end());
    if (!pedacos.empty())
        pedacos.back().remove_suffix(1); // the last line's LF
    return pedacos;
}

bool AcrescentarLinhaArquivo(std::string_view utf8, bool emUtf8, const CodificadorAnsi &codificador,
                             std::string &destino)
{
    const std::string_view aparada = SemBrancosFinais(utf8);
    if (emUtf8)
        destino.append(aparada);
    else if (!codificador.codificar(aparada, destino))
        return false;
    destino += "\r\n";
    return true;
}

bool GravarArquivoTexto(const QString &caminho, const SaidaGerada &saida)
{
    const bool utf8 = !saida.cabeNaPaginaAnsi();
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw ErroProcessamento(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    const CodificadorAnsi codificador;
    std::string bytes = utf8 ? "\xEF\xBB\xBF" : "";
    bool gravou = true;
    const auto descarregar = [&] {
        gravou = gravou && arquivo.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        bytes.clear();
    };
    for (std::size_t i = 0; i < saida.linhas(); ++i) {
        AcrescentarLinhaArquivo(saida.linha(i), utf8, codificador, bytes);
        if (bytes.size() >= (1u << 20))
            descarregar();
    }
    descarregar();
    if (!gravou || !arquivo.commit())
        throw ErroProcessamento(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    return utf8;
}
