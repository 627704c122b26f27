// Shared string table of the writer: lookup of new texts, loading of an existing table,
// and output split over CONTINUE records.

#include "xls/escritor_sst.h"
#include "xls/erro_xls.h"
#include "xls/escritor_bytes.h"

#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>

namespace xls {

namespace {

const QString kSstDanificada = QStringLiteral("A pasta de trabalho está corrompida: a tabela de textos compartilhados "
                                              "não pôde ser lida. O arquivo não foi alterado.");

bool soAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Reads the body of an SST split over several records.
class CursorSegmentos {
public:
    explicit CursorSegmentos(const std::vector<std::span<const uint8_t>> &s) : seg_(s) {}

    bool fim()
    {
        pular();
        return i_ >= seg_.size();
    }
    void bytes(uint8_t *destino, std::size_t n)
    {
        while (n > 0) {
            pular();
            if (i_ >= seg_.size())
                throw ErroXls(kSstDanificada);
            const std::size_t m = std::min(n, seg_[i_].size() - pos_);
            if (destino) {
                std::copy_n(seg_[i_].data() + pos_, m, destino);
                destino += m;
            }
            pos_ += m;
            n -= m;
        }
    }
    uint32_t u(int largura)
    {
        uint8_t b[4] = {};
        bytes(b, std::size_t(largura));
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    // n characters; every record they continue into starts with a byte giving their width.
    void caracteres(std::size_t n, bool alto, std::u16string &destino)
    {
        destino.clear();
        while (n > 0) {
            if (i_ < seg_.size() && pos_ == seg_[i_].size()) {
                ++i_;
                pos_ = 0;
                if (i_ >= seg_.size() || seg_[i_].empty())
                    throw ErroXls(kSstDanificada);
                alto = seg_[i_][pos_++] & 0x01;
            }
            if (i_ >= seg_.size())
                throw ErroXls(kSstDanificada);
            const std::span<const uint8_t> s = seg_[i_];
            const std::size_t cabem = (s.size() - pos_) / (alto ? 2 : 1);
            if (cabem == 0)
                throw ErroXls(kSstDanificada);
            const std::size_t m = std::min(n, cabem);
            for (std::size_t k = 0; k < m; ++k) {
                destino.push_back(alto ? char16_t(s[pos_] | (s[pos_ + 1] << 8)) : char16_t(s[pos_]));
                pos_ += alto ? 2 : 1;
            }
            n -= m;
        }
    }

private:
    void pular()
    {
        while (i_ < seg_.size() && pos_ == seg_[i_].size()) {
            ++i_;
            pos_ = 0;
        }
    }
    const std::vector<std::span<const uint8_t>> &seg_;
    std::size_t i_ = 0, pos_ = 0;
};

// The UTF-16 code unit at p (little-endian) starts a surrogate pair.
bool altoSubstituto(const char *p)
{
    const unsigned u = uint8_t(p[0]) | (uint8_t(p[1]) << 8);
    return u >= 0xD800 && u <= 0xDBFF;
}

// Writes records of at most kMaxCorpoRegistro bytes, opening CONTINUE records as needed.
class Emissor {
public:
    Emissor(QByteArray &b, const std::function<void(const QByteArray &)> &descarregar)
        : b_(b), descarregar_(descarregar)
    {
    }
    void abrir(uint16_t id)
    {
        fechar();
        if (descarregar_ && b_.size() >= (1 << 20)) {
            descarregar_(b_);
            base_ += b_.size();
            b_.resize(0);
        }
        inicio_ = b_.size();
        const char c[4] = {char(id & 0xFF), char(id >> 8), 0, 0};
        b_.append(c, 4);
    }
    void fechar()
    {
        if (inicio_ >= 0)
            Bytes::escreverU16(b_, inicio_ + 2, uint16_t(b_.size() - inicio_ - 4));
        inicio_ = -1;
    }
    int livre() const { return kMaxCorpoRegistro - int(b_.size() - inicio_ - 4); }
    // Positions in the stream, the bytes already handed on included.
    qsizetype posicao() const { return base_ + b_.size(); }
    qsizetype inicioRegistro() const { return base_ + inicio_; }
    void escrever(const char *p, qsizetype n) { b_.append(p, n); }

    // One string: header, characters (split with a width byte in each CONTINUE), then
    // the formatting runs (split between runs) and the phonetic data.
    void texto(uint16_t caracteres, bool alto, const char *chars, uint16_t trechos, bool temExt, uint32_t bytesExt,
               const char *cauda)
    {
        const int largura = alto ? 2 : 1;
        const int cabecalho = 3 + (trechos ? 2 : 0) + (temExt ? 4 : 0);
        if (livre() < cabecalho + (caracteres ? largura : 0))
            abrir(id::kContinue);
        char c[9];
        int n = 0;
        c[n++] = char(caracteres & 0xFF);
        c[n++] = char(caracteres >> 8);
        c[n++] = char((alto ? 0x01 : 0) | (temExt ? 0x04 : 0) | (trechos ? 0x08 : 0));
        if (trechos) {
            c[n++] = char(trechos & 0xFF);
            c[n++] = char(trechos >> 8);
        }
        if (temExt)
            for (int k = 0; k < 4; ++k)
                c[n++] = char((bytesExt >> (8 * k)) & 0xFF);
        escrever(c, n);
        qsizetype resta = qsizetype(caracteres);
        while (resta > 0) {
            qsizetype cabem = livre() / largura;
            if (cabem == 0 || (alto && cabem == 1 && resta > 1 && altoSubstituto(chars))) {
                abrir(id::kContinue);
                const char opcao = alto ? 0x01 : 0x00;
                escrever(&opcao, 1);
                cabem = livre() / largura;
            }
            qsizetype m = std::min(resta, cabem);
            // A surrogate pair stays in one record: readers decode each record's part alone.
            if (alto && m < resta && m > 1) {
                if (altoSubstituto(chars + 2 * m - 2))
                    --m;
            }
            escrever(chars, m * largura);
            chars += m * largura;
            resta -= m;
        }
        qsizetype bytesTrechos = qsizetype(trechos) * 4;
        while (bytesTrechos > 0) {
            qsizetype cabem = (livre() / 4) * 4;
            if (cabem == 0) {
                abrir(id::kContinue);
                cabem = (livre() / 4) * 4;
            }
            const qsizetype m = std::min(bytesTrechos, cabem);
            escrever(cauda, m);
            cauda += m;
            bytesTrechos -= m;
        }
        qsizetype bytesFoneticos = qsizetype(bytesExt);
        while (bytesFoneticos > 0) {
            if (livre() == 0)
                abrir(id::kContinue);
            const qsizetype m = std::min<qsizetype>(bytesFoneticos, livre());
            escrever(cauda, m);
            cauda += m;
            bytesFoneticos -= m;
        }
    }

private:
    QByteArray &b_;
    const std::function<void(const QByteArray &)> &descarregar_;
    qsizetype inicio_ = -1; // in b_
    qsizetype base_ = 0;    // bytes handed on before b_
};

// Characters of a UTF-16 text, one byte each when they all fit in Latin-1.
bool codificar(const char16_t *u, std::size_t n, QByteArray &destino)
{
    const bool alto = std::any_of(u, u + n, [](char16_t c) { return c > 0xFF; });
    destino.resize(qsizetype(n) * (alto ? 2 : 1));
    char *d = destino.data();
    for (std::size_t k = 0; k < n; ++k) {
        if (alto) {
            *d++ = char(u[k] & 0xFF);
            *d++ = char(u[k] >> 8);
        } else {
            *d++ = char(u[k]);
        }
    }
    return alto;
}

} // namespace

void TabelaSst::carregarExistente(const std::vector<std::span<const uint8_t>> &corpos)
{
    if (corpos.empty() || corpos.front().size() < 8)
        throw ErroXls(kSstDanificada);
    CursorSegmentos c(corpos);
    referenciasExistentes_ = c.u(4);
    const uint32_t declaradas = c.u(4);
    std::u16string chars;
    QByteArray codificados;
    // Some writers declare more strings than they store: what is there is kept.
    while (existentes_.size() < declaradas && !c.fim()) {
        Existente e;
        e.caracteres = uint16_t(c.u(2));
        const uint8_t opcoes = uint8_t(c.u(1));
        e.trechos = (opcoes & 0x08) ? uint16_t(c.u(2)) : 0;
        e.temExt = opcoes & 0x04;
        e.bytesExt = e.temExt ? c.u(4) : 0;
        if (e.bytesExt > (1u << 24))
            throw ErroXls(kSstDanificada);
        c.caracteres(e.caracteres, opcoes & 0x01, chars);
        e.alto = codificar(chars.data(), chars.size(), codificados);
        e.inicio = uint32_t(pool_.size());
        pool_.append(codificados);
        const qsizetype cauda = qsizetype(e.trechos) * 4 + qsizetype(e.bytesExt);
        const qsizetype antes = pool_.size();
        pool_.resize(antes + cauda);
        c.bytes(reinterpret_cast<uint8_t *>(pool_.data() + antes), std::size_t(cauda));
        if (pool_.size() > (qsizetype(1) << 30))
            throw ErroXls(kSstDanificada);
        existentes_.push_back(e);
    }
}

namespace {
// 8 bits of a text's hash kept beside its slot: they spare reading the texts of most
// other slots on the way.
uint8_t marcaDe(std::size_t hash) { return uint8_t(hash >> 56); }
} // namespace

uint32_t TabelaSst::Vaga::texto() const
{
    uint32_t n;
    std::memcpy(&n, numero, sizeof n);
    return n;
}

// The slot of the text sought in tabela_: where it is, or the free one where it goes.
std::size_t TabelaSst::lugar(const Procura &procura) const
{
    const std::size_t mascara = tabela_.size() - 1;
    const uint8_t marca = marcaDe(procura.hash);
    std::size_t i = procura.hash & mascara;
    while (const uint32_t n = tabela_[i].texto()) {
        if (tabela_[i].marca == marca
            && (n == procura.candidato ? procura.textoCandidato : novo(n - 1)) == procura.utf8)
            break;
        i = (i + 1) & mascara;
    }
    return i;
}

void TabelaSst::ocupar(std::size_t lugar, uint32_t k, std::size_t hash)
{
    const uint32_t numero = k + 1;
    std::memcpy(tabela_[lugar].numero, &numero, sizeof numero);
    tabela_[lugar].marca = marcaDe(hash);
}

void TabelaSst::crescerTabela()
{
    const std::size_t tamanho = tabela_.empty() ? 1024 : tabela_.size() * 2;
    // The slots are made again from the texts: the old ones go first, so that the two
    // never take memory together.
    tabela_ = std::vector<Vaga>();
    tabela_.assign(tamanho, Vaga{});
    // A few texts at a time: their slots are asked of memory together.
    constexpr uint32_t kLote = 16;
    Procura procuras[kLote];
    for (uint32_t inicio = 0; inicio < novas(); inicio += kLote) {
        const uint32_t n = std::min(kLote, novas() - inicio);
        for (uint32_t j = 0; j < n; ++j)
            procuras[j] = procurar(novo(inicio + j));
        for (uint32_t j = 0; j < n; ++j)
            ocupar(lugar(procuras[j]), inicio + j, procuras[j].hash);
    }
}

namespace {
// A text as the table stores it: its length in UTF-16 code units, and whether some
// character is past U+00FF (the text then takes two bytes a character).
struct Medida {
    int unidades = 0;
    bool alto = false;
};

Medida medir(std::string_view utf8)
{
    if (soAscii(utf8))
        return {int(utf8.size()), false};
    // Valid UTF-8 is measured on its bytes: one unit per character, two for one past
    // U+FFFF; a lead byte from 0xC4 on starts one past U+00FF. Anything else is measured
    // as Qt decodes it, which is how it will be written.
    if (QByteArrayView(utf8.data(), qsizetype(utf8.size())).isValidUtf8()) {
        Medida m;
        for (const char c : utf8) {
            const auto b = static_cast<unsigned char>(c);
            m.unidades += ((b & 0xC0) != 0x80) + (b >= 0xF0);
            m.alto = m.alto || b >= 0xC4;
        }
        return m;
    }
    const QString u = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return {int(u.size()), std::any_of(u.begin(), u.end(), [](QChar c) { return c.unicode() > 0xFF; })};
}
} // namespace

std::string_view TabelaSst::novo(uint32_t k) const
{
    const uint32_t local = locais_[k];
    std::size_t folha = local >> 24;
    if (folhas_.size() > 256) {
        const auto depois = std::upper_bound(primeirasDasFolhas_.begin(), primeirasDasFolhas_.end(), k);
        folha = std::size_t(depois - primeirasDasFolhas_.begin()) - 1;
    }
    return folhas_[folha]->textoUtf8(int((local >> 8) & 0xFFFF), int(local & 0xFF));
}

void TabelaSst::iniciarFolha(const FonteFolha &fonte)
{
    folhas_.push_back(&fonte);
    primeirasDasFolhas_.push_back(novas());
}

TabelaSst::Procura TabelaSst::procurar(std::string_view utf8) const
{
    const Procura procura{utf8, std::hash<std::string_view>{}(utf8), 0, {}};
    if (!tabela_.empty())
        __builtin_prefetch(&tabela_[procura.hash & (tabela_.size() - 1)]);
    return procura;
}

void TabelaSst::antecipar(Procura &procura) const
{
    if (tabela_.empty())
        return;
    const Vaga &vaga = tabela_[procura.hash & (tabela_.size() - 1)];
    if (const uint32_t n = vaga.texto(); n && vaga.marca == marcaDe(procura.hash)) {
        procura.candidato = n;
        procura.textoCandidato = novo(n - 1);
        __builtin_prefetch(procura.textoCandidato.data());
    }
}

uint32_t TabelaSst::indice(const Procura &procura, int linha, int coluna, int &unidades)
{
    ++referenciasNovas_;
    if ((std::size_t(novas()) + 1) * 2 > tabela_.size())
        crescerTabela();
    const std::size_t i = lugar(procura);
    const Medida medida = medir(procura.utf8);
    unidades = medida.unidades;
    if (const uint32_t n = tabela_[i].texto())
        return uint32_t(existentes_.size()) + n - 1;
    bytesCaracteres_ += qsizetype(medida.unidades) * (medida.alto ? 2 : 1);
    if (folhas_.empty() || linha < 0 || linha >= kMaxLinhas || coluna < 0 || coluna >= kMaxColunas)
        throw ErroXls(QStringLiteral("Erro interno: célula fora da planilha na gravação. Nada foi gravado."));
    const uint32_t k = novas();
    ocupar(i, k, procura.hash);
    locais_.push_back(uint32_t(folhas_.size() - 1) << 24 | uint32_t(linha) << 8 | uint32_t(coluna));
    return uint32_t(existentes_.size()) + k;
}

uint32_t TabelaSst::buscar(const Procura &procura) const
{
    if (!tabela_.empty())
        if (const uint32_t n = tabela_[lugar(procura)].texto())
            return uint32_t(existentes_.size()) + n - 1;
    throw ErroXls(QStringLiteral("Erro interno: um texto da planilha mudou durante a gravação. Nada foi gravado."));
}

void TabelaSst::reservar(std::size_t textos) { locais_.reserve(locais_.size() + textos); }

qsizetype TabelaSst::bytesMaximos() const
{
    const qsizetype textos = qsizetype(unicas()) * 9 + pool_.size() + bytesCaracteres_;
    // Each record adds its header, an option byte, and at worst a string header that
    // did not fit at the end of the previous one; then the EXTSST record.
    return 12 + textos + (textos / (kMaxCorpoRegistro - 16) + 1) * 16 + 4 + 2 + 129 * 8;
}

void TabelaSst::gravar(QByteArray &saida, const std::function<void(const QByteArray &)> &descarregar) const
{
    struct Balde {
        uint32_t posicao;
        uint16_t noRegistro;
    };
    std::vector<Balde> baldes; // every 8th string
    const uint32_t total = unicas();
    baldes.reserve(total / 8 + 1);

    Emissor e(saida, descarregar);
    e.abrir(id::kSst);
    const char cabecalho[8] = {};
    e.escrever(cabecalho, 8);
    const qsizetype posCabecalho = saida.size() - 8;
    Bytes::escreverU32(saida, posCabecalho, referenciasExistentes_ + referenciasNovas_);
    Bytes::escreverU32(saida, posCabecalho + 4, total);

    auto marcar = [&](uint32_t n, int tamanhoCabecalho, int largura) {
        if (n % 8 != 0)
            return;
        // Where the string will start: a new CONTINUE record when its header does not fit.
        const bool cabe = e.livre() >= tamanhoCabecalho + largura;
        const qsizetype pos = cabe ? e.posicao() : e.posicao() + 4;
        const qsizetype reg = cabe ? e.inicioRegistro() : e.posicao();
        baldes.push_back({uint32_t(pos), uint16_t(pos - reg)});
    };

    uint32_t n = 0;
    for (const Existente &x : existentes_) {
        const int largura = x.caracteres ? (x.alto ? 2 : 1) : 0;
        marcar(n++, 3 + (x.trechos ? 2 : 0) + (x.temExt ? 4 : 0), largura);
        const char *chars = pool_.constData() + x.inicio;
        e.texto(x.caracteres, x.alto, chars, x.trechos, x.temExt, x.bytesExt,
                chars + qsizetype(x.caracteres) * (x.alto ? 2 : 1));
    }
    QByteArray codificados;
    for (uint32_t k = 0; k < novas(); ++k) {
        const std::string_view t = novo(k);
        const char *chars = t.data();
        std::size_t caracteres = t.size();
        bool alto = false;
        if (!soAscii(t)) {
            const QString u = QString::fromUtf8(t.data(), qsizetype(t.size()));
            alto = codificar(reinterpret_cast<const char16_t *>(u.utf16()), std::size_t(u.size()), codificados);
            chars = codificados.constData();
            caracteres = std::size_t(u.size());
        }
        marcar(n++, 3, caracteres ? (alto ? 2 : 1) : 0);
        e.texto(uint16_t(caracteres), alto, chars, 0, false, 0, nullptr);
    }
    e.fechar();

    // One entry per bucket of dsst strings, at most 128 buckets.
    const std::size_t grupos = baldes.size();
    const std::size_t passo = std::max<std::size_t>(1, (grupos + 127) / 128);
    Bytes b(saida);
    const qsizetype ext = b.inicio(id::kExtSst);
    b.u16(uint16_t(std::min<std::size_t>(8 * passo, 0xFFFF)));
    for (std::size_t g = 0; g < grupos; g += passo) {
        b.u32(baldes[g].posicao);
        b.u16(baldes[g].noRegistro);
        b.u16(0);
    }
    b.fim(ext);
}

} // namespace xls
