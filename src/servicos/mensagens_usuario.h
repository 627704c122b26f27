#pragma once
// The messages sent to the user service: fields joined by "|", not escaped.

#include <QString>

namespace OperacaoUsuario {
inline const QString Consulta = QStringLiteral("CONSULTA");
inline const QString Cadastro = QStringLiteral("CADASTRO");
inline const QString ReenviaEmail = QStringLiteral("REENVIA_EMAIL");
inline const QString Movimento = QStringLiteral("MOVIMENTO");
} // namespace OperacaoUsuario

// A sign-in message from the e-mail and password as typed: "CONSULTA" sends both as MD5,
// "CADASTRO" and "REENVIA_EMAIL" the e-mail in plain and the password as MD5. Another
// operation gives an empty text (nothing to send).
QString MensagemUsuario(const QString &Operacao, const QString &email, const QString &senha);

// The report of one processing run by the signed-in user.
QString MensagemMovimento(const QString &EmailLogin, const QString &formatoEntrada, const QString &formatoSaida);

// What the user reads of a reply that is not one of the sign-in codes: the part after its
// first "|", or all of it.
QString TextoDaResposta(const QString &resposta);
