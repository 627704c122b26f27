/*
 * The tests run in order, so a mask holding both dd and brackets is a date, and a mask of only
 * spaces or control characters is Vazia.
 */
#include "layout/classificacao_mascara.h"

TipoMascara ClassificarMascara(QStringView mascara)
{
    if (mascara == u">")
        return TipoMascara::Maiusculas;
    if (mascara == u"<")
        return TipoMascara::Minusculas;
    if (mascara.contains(u"yy") || mascara.contains(u"dd") || mascara.contains(u"mm"))
        return TipoMascara::Data;
    bool vazia = true;
    for (QChar c : mascara)
        if (c.unicode() > 32) {
            vazia = false;
            break;
        }
    if (vazia)
        return TipoMascara::Vazia;
    if (mascara.contains(u'[') && mascara.contains(u']'))
        return TipoMascara::Numero;
    return TipoMascara::Edicao;
}
