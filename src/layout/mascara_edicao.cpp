#include "layout/mascara_edicao.h"

#include "layout/texto_mascara.h"

MascaraEdicao::MascaraEdicao(QStringView mascara, const ConfiguracoesFormato &cfg)
{
    // The formatter reads a ";" near the end as the start of its own control fields.
    if (mascara.endsWith(u';'))
        mascara.chop(1);
    else if (mascara.size() >= 2 && mascara[mascara.size() - 2] == u';')
        mascara.chop(1);
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        switch (c.unicode()) {
        case u'\\':
            // A final backslash has nothing to make fixed and is left out.
            if (++i < mascara.size())
                itens_.push_back(mascara[i].unicode());
            break;
        case u'0':
        case u'9':
        case u'#':
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c':
            itens_.push_back(kPosicao);
            ++posicoes_;
            break;
        case u'!':
            daDireita_ = true;
            break;
        case u'>':
        case u'<':
            break;
        case u'/':
            itens_.push_back(cfg.separadorData.unicode());
            break;
        case u':':
            itens_.push_back(cfg.separadorHora.unicode());
            break;
        default:
            itens_.push_back(c.unicode());
            break;
        }
    }
}

void MascaraEdicao::aplicar(QStringView valor, TextoSaida &saida) const
{
    // Left to right the positions take the value from its start, and what they leave over
    // follows; with "!" they take it from its end, and what they leave over stays in front.
    // A position before the value's start or past its end is a space.
    qsizetype proximo = daDireita_ ? valor.size() - posicoes_ : 0;
    if (proximo > 0)
        saida.acrescentar(valor.first(proximo));
    for (char32_t item : itens_) {
        if (item != kPosicao) {
            saida.acrescentar(QChar(char16_t(item)));
        } else {
            saida.acrescentar(proximo >= 0 && proximo < valor.size() ? valor[proximo] : QChar(u' '));
            ++proximo;
        }
    }
    if (proximo < valor.size())
        saida.acrescentar(valor.sliced(proximo));
}
