/*
 * Reads the shared server user and password from the environment, falling back to built-in
 * defaults, and reports a value that breaks the ten-letter rule.
 */
#include "servicos/credenciais.h"

#include <QRegularExpression>

namespace {

const char *kUsuarioPadrao = "plandoradm";
const char *kSenhaPadrao = "vexosenhas";

bool dezMinusculas(const QString &texto)
{
    // The pattern is anchored: exactly ten ASCII a-z, so "Abcdefghij" or a nine-letter value
    // fails. It is static, so it is compiled once.
    static const QRegularExpression forma(QStringLiteral("^[a-z]{10}$"));
    return forma.match(texto).hasMatch();
}

} // namespace

CredenciaisServidor LerCredenciaisServidor()
{
    CredenciaisServidor c;
    c.usuario = qEnvironmentVariable("PLANDORA_SERVIDOR_USUARIO", QString::fromLatin1(kUsuarioPadrao));
    c.senha = qEnvironmentVariable("PLANDORA_SERVIDOR_SENHA", QString::fromLatin1(kSenhaPadrao));
    // The user name is checked first, and only one error is reported.
    if (!dezMinusculas(c.usuario))
        c.erro = QStringLiteral("PLANDORA_SERVIDOR_USUARIO deve ter dez letras minúsculas (a-z).");
    else if (!dezMinusculas(c.senha))
        c.erro = QStringLiteral("PLANDORA_SERVIDOR_SENHA deve ter dez letras minúsculas (a-z).");
    return c;
}
