#pragma once
// Small helpers of the sign-in: the digest that identifies e-mails and passwords on the
// user service, and the plausibility check of an e-mail address.

#include <QString>

// MD5 of the text as 32 lower-case hexadecimal digits. Each UTF-16 code unit is hashed as
// one byte: itself below 128, "?" otherwise, so client and server agree on every text.
QString GerarMD5(const QString &texto);

// True when the text, without blanks and control characters at its ends, has something
// before its first "@" and, after it, a "." with at least two characters before it.
bool ValidarEmail(const QString &texto);
