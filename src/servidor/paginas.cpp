/*
 * Builds the HTML pages answered for activation links. PaginaSimples writes a minimal document
 * with QXmlStreamWriter, which escapes the title and text, and puts the HTML5 doctype in front.
 * PaginaAtivacao picks the status and wording for each activation outcome.
 */
#include "servidor/paginas.h"

#include <QXmlStreamWriter>

// The head is closed explicitly; writeEndDocument then closes body and html. No XML declaration is
// written, so the doctype can go first.
Pagina PaginaSimples(int status, const QString &titulo, const QString &texto)
{
    QByteArray html;
    QXmlStreamWriter xml(&html);
    xml.writeStartElement("html");
    xml.writeAttribute("lang", "pt-BR");
    xml.writeStartElement("head");
    xml.writeEmptyElement("meta");
    xml.writeAttribute("charset", "utf-8");
    xml.writeTextElement("title", titulo + " — Vexo Plandora");
    xml.writeEndElement();
    xml.writeStartElement("body");
    xml.writeTextElement("h1", titulo);
    xml.writeTextElement("p", texto);
    xml.writeEndDocument();
    return {status, "<!DOCTYPE html>\n" + html};
}

// Ativada gives 200, Expirada 410 and JaUsada 409. Desconhecida, and any value outside the enum,
// falls through the switch to the 404 page.
Pagina PaginaAtivacao(ResultadoAtivacao resultado)
{
    switch (resultado) {
    case ResultadoAtivacao::Ativada:
        return PaginaSimples(
            200, QStringLiteral("Conta ativada"),
            QStringLiteral("Sua conta está ativa. Volte ao Vexo Plandora e entre com o seu e-mail e a sua senha."));
    case ResultadoAtivacao::Expirada:
        return PaginaSimples(410, QStringLiteral("Link expirado"),
                             QStringLiteral("Este link de ativação expirou. No Vexo Plandora, entre com o seu e-mail e "
                                            "peça o e-mail de ativação de novo."));
    case ResultadoAtivacao::JaUsada:
        return PaginaSimples(409, QStringLiteral("Link já usado"),
                             QStringLiteral("Este link de ativação já foi usado. Se a conta ainda não estiver ativa, "
                                            "peça um novo e-mail de ativação."));
    case ResultadoAtivacao::Desconhecida:
        break;
    }
    return PaginaSimples(404, QStringLiteral("Link desconhecido"),
                         QStringLiteral("Este link de ativação não é válido ou foi substituído por um mais novo. Use o "
                                        "link do último e-mail recebido."));
}
