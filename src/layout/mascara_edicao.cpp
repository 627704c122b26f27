#include "mascara_edicao.h"

#include "texto_mascara.h"

#include <QVarLengthArray>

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
        case u'0': case u'9': case u'#': case u'L': case u'l': case u'A': case u'a': case u'C': case u'c':
            itens_.push_back(kPosicao);
            break;
        case u'!': daDireita_ = true; break;
        case u'>':
        case u'<': break;
        case u'/': itens_.push_back(cfg.separadorData.unicode()); break;
        case u':': itens_.push_back(cfg.separadorHora.unicode()); break;
        default: itens_.push_back(c.unicode()); break;
        }
    }
}

void MascaraEdicao::aplicar(QStringView valor, TextoSaida &saida) const
{
    if (!daDireita_) {
        qsizetype proximo = 0;
        for (char32_t item : itens_) {
            if (item != kPosicao)
                saida.acrescentar(QChar(char16_t(item)));
            else
                saida.acrescentar(proximo < valor.size() ? valor[proximo++] : QChar(u' '));
        }
        saida.acrescentar(valor.sliced(proximo)); // more characters than positions
        return;
    }
    // From the last mask character to the first, taking the value from its end; what the
    // positions leave over stays in front.
    QVarLengthArray<char16_t, 128> invertido;
    qsizetype restantes = valor.size();
    for (auto it = itens_.rbegin(); it != itens_.rend(); ++it) {
        if (*it != kPosicao)
            invertido.append(char16_t(*it));
        else if (restantes > 0)
            invertido.append(valor[--restantes].unicode());
        else
            invertido.append(u' ');
    }
    saida.acrescentar(valor.first(restantes));
    for (qsizetype i = invertido.size() - 1; i >= 0; --i)
        saida.acrescentar(QChar(invertido[i]));
}
