/*
 * Finds the template a user named, trying the text first as an ID and then as a name.
 * EscolherTemplate returns either a pointer into the given list or a refusal text. The pointer is
 * valid only while that list is alive and unchanged.
 */
#include "templates/busca_template.h"

#include <QStringList>
#include <algorithm>

namespace {

// Allowing at most 9 digits keeps toInt within int: 999999999 is below 2^31.
bool ehNumeroInteiro(const QString &texto)
{
    return !texto.isEmpty() && texto.size() <= 9
           && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

TemplateEscolhido EscolherTemplate(const QList<TTemplateVO> &lista, const QString &idOuNome)
{
    TemplateEscolhido escolhido;
    // A number that matches no ID falls through to the name search, so a template named "42" is
    // still found.
    if (ehNumeroInteiro(idOuNome)) {
        const int id = idOuNome.toInt();
        for (const TTemplateVO &t : lista)
            if (t.Id == id) {
                escolhido.modelo = &t;
                return escolhido;
            }
    }
    QList<const TTemplateVO *> achados;
    // Case-insensitive matches are tried only when no exact match exists. For example, "nota"
    // against "Nota" and "NOTA" finds two matches and is refused with both IDs.
    for (const Qt::CaseSensitivity caso : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const TTemplateVO &t : lista)
            if (t.Nome.compare(idOuNome, caso) == 0)
                achados << &t;
        if (!achados.isEmpty())
            break;
    }
    // Only the first 200 characters of the user's text are quoted in the refusal.
    const QString citado = idOuNome.left(200);
    if (achados.size() == 1) {
        escolhido.modelo = achados.first();
    } else if (achados.isEmpty()) {
        escolhido.recusa = QStringLiteral("Não há template com o ID ou o nome \"%1\".").arg(citado);
    } else {
        QStringList ids;
        for (const TTemplateVO *t : achados)
            ids << QString::number(t->Id);
        escolhido.recusa = QStringLiteral("Há %1 templates chamados \"%2\" (IDs %3); use o ID.")
                               .arg(achados.size())
                               .arg(citado, ids.join(QStringLiteral(", ")));
    }
    return escolhido;
}
