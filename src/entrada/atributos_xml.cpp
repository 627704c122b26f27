#include "atributos_xml.h"

#include <algorithm>
#include <cstring>

GuardaAtributosXml::GuardaAtributosXml(QIODevice &origem) : origem_(origem)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 GuardaAtributosXml::readData(char *dados, qint64 maximo)
{
    if (!erro_.isEmpty())
        return 0;
    const qint64 lidos = origem_.read(dados, maximo);
    if (lidos <= 0)
        return lidos;
    if (!examinar(dados, dados + lidos)) {
        erro_ = QStringLiteral("O elemento que começa na linha %L1 tem mais de %L2 atributos; "
                               "arquivos XML assim não são lidos.")
                    .arg(linhaEtiqueta_)
                    .arg(kMaximoAtributosXml);
        return 0;
    }
    return lidos;
}

bool GuardaAtributosXml::examinar(const char *p, const char *fim)
{
    const char *contadoAte = p; // line breaks before this are in linha_
    const auto fimDaConstrucao = [&] { estado_ = noSubconjunto_ ? Estado::Subconjunto : Estado::Texto; };
    while (p < fim) {
        if (estado_ == Estado::Texto) {
            p = static_cast<const char *>(std::memchr(p, '<', std::size_t(fim - p)));
            if (!p)
                break;
            estado_ = Estado::Menor;
            linha_ += std::count(contadoAte, p, '\n');
            contadoAte = p;
            linhaEtiqueta_ = linha_;
            ++p;
            continue;
        }
        if (estado_ == Estado::Aspas) {
            const char *fecha = static_cast<const char *>(std::memchr(p, aspas_, std::size_t(fim - p)));
            if (!fecha)
                break;
            estado_ = depoisDasAspas_;
            p = fecha + 1;
            continue;
        }
        const char c = *p++;
        if (c == '\0')
            continue; // the other half of an ASCII character in UTF-16
        switch (estado_) {
        case Estado::Menor:
            if (c == '!') {
                estado_ = Estado::Exclamacao;
            } else if (c == '?') {
                estado_ = Estado::Instrucao;
                repetidos_ = 0;
            } else if (c == '/') {
                estado_ = Estado::Declaracao;
            } else {
                estado_ = Estado::Etiqueta;
                atributos_ = 0;
                --p; // the name's first character, or a '>' that ends it
            }
            break;
        case Estado::Exclamacao:
            if (c == '-') {
                estado_ = Estado::Traco;
            } else if (c == '[') {
                estado_ = Estado::Cdata;
                repetidos_ = 0;
            } else {
                estado_ = Estado::Declaracao;
                --p;
            }
            break;
        case Estado::Traco:
            estado_ = c == '-' ? Estado::Comentario : Estado::Declaracao;
            repetidos_ = 0;
            if (c != '-')
                --p;
            break;
        case Estado::Comentario:
        case Estado::Cdata:
            if (c == '>' && repetidos_ >= 2)
                fimDaConstrucao();
            else
                repetidos_ = c == (estado_ == Estado::Comentario ? '-' : ']') ? repetidos_ + 1 : 0;
            break;
        case Estado::Instrucao:
            if (c == '>' && repetidos_ > 0)
                fimDaConstrucao();
            else
                repetidos_ = c == '?';
            break;
        case Estado::Subconjunto:
            if (c == ']') {
                noSubconjunto_ = false;
                estado_ = Estado::Declaracao;
            } else if (c == '<') {
                estado_ = Estado::Menor;
            }
            break;
        case Estado::Declaracao:
        case Estado::Etiqueta:
            if (c == '"' || c == '\'') {
                aspas_ = c;
                depoisDasAspas_ = estado_;
                estado_ = Estado::Aspas;
            } else if (c == '>') {
                fimDaConstrucao();
            } else if (c == '[' && estado_ == Estado::Declaracao) {
                noSubconjunto_ = true;
                estado_ = Estado::Subconjunto;
            } else if (c == '=' && estado_ == Estado::Etiqueta && ++atributos_ > kMaximoAtributosXml) {
                return false;
            }
            break;
        case Estado::Texto:
        case Estado::Aspas:
            break;
        }
    }
    linha_ += std::count(contadoAte, fim, '\n');
    return true;
}
