#include "mascara_formatacao.h"

#include "leitura_data.h"
#include "mascara_data.h"
#include "mascara_edicao.h"
#include "mascara_numero.h"
#include "texto_mascara.h"

#include <QVarLengthArray>
#include <optional>

struct MascaraAnalisada {
    TipoMascara tipo = TipoMascara::Vazia;
    std::optional<LeitorDatas> leitor;
    std::optional<MascaraData> data;
    std::optional<MascaraNumero> numero;
    std::optional<MascaraEdicao> edicao;
};

namespace {

const std::shared_ptr<const MascaraAnalisada> &mascaraVazia()
{
    static const std::shared_ptr<const MascaraAnalisada> vazia = std::make_shared<MascaraAnalisada>();
    return vazia;
}

// ">" turns a to z into upper case, "<" A to Z into lower case; accented letters stay as
// they are. Unidade is a UTF-16 or a UTF-8 code unit: both keep ASCII letters in one unit.
template <typename Unidade>
void trocarCaixa(Unidade *p, Unidade *fim, TipoMascara tipo)
{
    const bool maiusculas = tipo == TipoMascara::Maiusculas;
    const int de = maiusculas ? 'a' : 'A';
    const int desvio = maiusculas ? 'A' - 'a' : 'a' - 'A';
    for (; p != fim; ++p)
        if (*p >= de && *p <= de + 25)
            *p = Unidade(*p + desvio);
}

} // namespace

QString SomenteNumeros(QStringView texto)
{
    QString saida(texto.size(), Qt::Uninitialized);
    QChar *fim = saida.data();
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            *fim++ = c;
    saida.truncate(fim - saida.constData());
    return saida;
}

MascaraCompilada::MascaraCompilada() : analise_(mascaraVazia()) {}

MascaraCompilada::MascaraCompilada(const QString &mascara, const ConfiguracoesFormato &cfg)
{
    auto analise = std::make_shared<MascaraAnalisada>();
    analise->tipo = ClassificarMascara(mascara);
    switch (analise->tipo) {
    case TipoMascara::Data:
        analise->leitor.emplace(cfg);
        analise->data.emplace(mascara, cfg);
        break;
    case TipoMascara::Numero: analise->numero.emplace(mascara, cfg); break;
    case TipoMascara::Edicao: analise->edicao.emplace(mascara, cfg); break;
    default: break;
    }
    analise_ = std::move(analise);
}

bool MascaraCompilada::vazia() const
{
    return analise_->tipo == TipoMascara::Vazia;
}

TipoMascara MascaraCompilada::tipo() const
{
    return analise_->tipo;
}

QString MascaraCompilada::aplicar(QStringView valor) const
{
    const TipoMascara tipo = analise_->tipo;
    if (tipo == TipoMascara::Maiusculas || tipo == TipoMascara::Minusculas) {
        QString saida = valor.toString();
        char16_t *const inicio = reinterpret_cast<char16_t *>(saida.data());
        trocarCaixa(inicio, inicio + saida.size(), tipo);
        return saida;
    }
    TextoSaida saida;
    escrever(valor, saida);
    return saida.texto();
}

void MascaraCompilada::escrever(QStringView valor, TextoSaida &saida) const
{
    const MascaraAnalisada &a = *analise_;
    switch (a.tipo) {
    case TipoMascara::Maiusculas:
    case TipoMascara::Minusculas:
    case TipoMascara::Vazia: break;
    case TipoMascara::Data: {
        DataHora d;
        if (!a.leitor->ler(valor, d))
            throw ErroFormatacao(QStringLiteral("Could not convert variant of type (UnicodeString) into type (Date)"));
        a.data->escrever(d, saida);
        break;
    }
    case TipoMascara::Numero: a.numero->aplicar(valor, saida); break;
    case TipoMascara::Edicao: a.edicao->aplicar(valor, saida); break;
    }
}

void MascaraCompilada::aplicarUtf8(std::string_view valor, std::string &saida) const
{
    const TipoMascara tipo = analise_->tipo;
    if (tipo == TipoMascara::Maiusculas || tipo == TipoMascara::Minusculas) {
        saida.assign(valor);
        trocarCaixa(saida.data(), saida.data() + saida.size(), tipo);
        return;
    }
    if (tipo == TipoMascara::Vazia) {
        saida.clear();
        return;
    }
    // Most values are short ASCII: widened on the stack, and the result narrowed back,
    // without the two conversions through the heap.
    QVarLengthArray<char16_t, 128> largo;
    for (const char c : valor) {
        if (static_cast<unsigned char>(c) >= 0x80)
            break;
        largo.append(char16_t(c));
    }
    TextoSaida texto;
    if (largo.size() == qsizetype(valor.size()))
        escrever(QStringView(largo.constData(), largo.size()), texto);
    else
        escrever(QString::fromUtf8(valor.data(), qsizetype(valor.size())), texto);
    const QStringView resultado = texto.vista();
    saida.clear();
    for (const QChar c : resultado) {
        if (c.unicode() >= 0x80) {
            const QByteArray bytes = resultado.toUtf8();
            saida.assign(bytes.constData(), std::size_t(bytes.size()));
            return;
        }
        saida.push_back(char(c.unicode()));
    }
}

QString AplicarFormatacao(const QString &mascara, const QString &valor)
{
    return MascaraCompilada(mascara).aplicar(valor);
}
