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

// Only the letters a to z and A to Z change; accented letters stay as they are.
QString trocarCaixa(QStringView valor, char16_t de, char16_t ate, int deslocamento)
{
    QString saida = valor.toString();
    for (QChar &c : saida)
        if (c.unicode() >= de && c.unicode() <= ate)
            c = QChar(char16_t(c.unicode() + deslocamento));
    return saida;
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
    switch (analise_->tipo) {
    case TipoMascara::Maiusculas: return trocarCaixa(valor, u'a', u'z', -32);
    case TipoMascara::Minusculas: return trocarCaixa(valor, u'A', u'Z', 32);
    default: break;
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
    // Case rules change only the ASCII letters, which UTF-8 keeps as single bytes.
    if (tipo == TipoMascara::Maiusculas || tipo == TipoMascara::Minusculas) {
        saida.assign(valor);
        const char de = tipo == TipoMascara::Maiusculas ? 'a' : 'A';
        const char desvio = tipo == TipoMascara::Maiusculas ? 'A' - 'a' : 'a' - 'A';
        for (char &c : saida)
            if (c >= de && c <= de + 25)
                c = char(c + desvio);
        return;
    }
    if (tipo == TipoMascara::Vazia) {
        saida.clear();
        return;
    }
    // Most values are short ASCII: widened on the stack, and the result narrowed back,
    // without the two conversions through the heap.
    QVarLengthArray<char16_t, 128> largo;
    bool ascii = true;
    for (const char c : valor) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        largo.append(char16_t(static_cast<unsigned char>(c)));
    }
    TextoSaida texto;
    if (ascii)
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
