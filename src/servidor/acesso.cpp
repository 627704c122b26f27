/*
 * Decides who a request comes from, given the Authorization header's text and the client address.
 * A Bearer token is hashed and looked up in the store. Basic credentials are decoded and
 * rate-limited per account and address, then checked against the stored hash; a success opens a
 * session whose token is returned in Acesso. Each refusal carries a status, a text for the user
 * and a log note.
 */
#include "servidor/acesso.h"

#include "servicos/biblioteca.h"
#include "servidor/senhas.h"

#include <QByteArray>
#include <QDateTime>

namespace {

qint64 agora() { return QDateTime::currentSecsSinceEpoch(); }

Acesso recusa(int status, const QString &texto, const QString &registro)
{
    Acesso a;
    a.status = status;
    a.texto = texto;
    a.registro = registro;
    return a;
}

Acesso semCredenciais(const QString &registro)
{
    return recusa(401, QStringLiteral("Faça login: e-mail ou senha incorretos, ou sessão expirada."), registro);
}

} // namespace

QString TextoMuitasTentativas(qint64 segundos)
{
    // Rounds up to whole minutes: 61 seconds gives 2, and anything under 1 gives 1.
    const qint64 minutos = std::max<qint64>(1, (segundos + 59) / 60);
    return QStringLiteral("Muitas tentativas. Tente de novo em %1 minutos.").arg(minutos);
}

std::optional<qint64> ControleAcesso::bloqueada(const QString &emailMd5, const QString &origem)
{
    const qint64 t = agora();
    const Tentativas f = armazem_.falhasDesde(emailMd5, origem, t - limites_.janelaFalhas);
    if (f.falhas < limites_.falhasPermitidas)
        return std::nullopt;
    // The wait lasts until the oldest failure leaves the window: a first failure at t-600 with a
    // 900 s window leaves 300 s.
    return std::max<qint64>(1, f.primeira + limites_.janelaFalhas - t);
}

void ControleAcesso::falhou(const QString &emailMd5, const QString &origem)
{
    armazem_.registrarFalha(emailMd5, origem, agora());
}

Acesso ControleAcesso::verificar(const QString &autorizacao, const QString &origem)
{
    if (autorizacao.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return porSessao(autorizacao.mid(7).trimmed());
    if (autorizacao.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive))
        return porSenha(autorizacao.mid(6).trimmed(), origem);
    return semCredenciais(QStringLiteral("sem credenciais"));
}

Acesso ControleAcesso::porSessao(const QString &token)
{
    // A token is what NovoCodigoAtivacao makes: anything else is never looked up.
    if (!CodigoBemFormado(token))
        return semCredenciais(QStringLiteral("sessão malformada"));
    const qint64 t = agora();
    // The store sees only the token's hash; t + validadeSessao is the expiry that use renews it
    // to.
    const std::optional<Usuario> u = armazem_.usuarioDaSessao(HashCodigo(token), t, t + limites_.validadeSessao);
    if (!u)
        return semCredenciais(QStringLiteral("sessão desconhecida ou expirada"));
    Acesso a;
    a.usuario = *u;
    return a;
}

Acesso ControleAcesso::porSenha(const QString &credenciais, const QString &origem)
{
    const auto bytes = QByteArray::fromBase64Encoding(credenciais.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QString par = QString::fromUtf8(bytes.decoded);
    // Split at the last colon, since the e-mail may contain one and a valid digest cannot; dois <=
    // 0 also refuses an empty e-mail.
    const qsizetype dois = par.lastIndexOf(QLatin1Char(':'));
    if (bytes.decodingStatus != QByteArray::Base64DecodingStatus::Ok || dois <= 0)
        return semCredenciais(QStringLiteral("credenciais malformadas"));
    const QString email = par.left(dois);
    const QString digest = par.mid(dois + 1);
    if (!HexadecimalMinusculo(digest, 32) || email.size() > 254)
        return semCredenciais(QStringLiteral("credenciais malformadas"));
    const QString emailMd5 = GerarMD5(email);
    // Past the limit the password is not even checked, right or wrong.
    if (const auto espera = bloqueada(emailMd5, origem))
        return recusa(429, TextoMuitasTentativas(*espera), QStringLiteral("muitas tentativas"));
    const std::optional<Conta> conta = armazem_.conta(emailMd5);
    // An unknown account counts as a failure too, so both cases draw on the same limit.
    if (!conta || !ConferirSenha(conta->senha, digest)) {
        falhou(emailMd5, origem);
        return semCredenciais(conta ? QStringLiteral("senha incorreta") : QStringLiteral("conta inexistente"));
    }
    if (!conta->ativa)
        return recusa(403,
                      QStringLiteral("Esta conta ainda não foi ativada: abra o link do e-mail de ativação."),
                      QStringLiteral("conta inativa"));
    Acesso a;
    a.usuario = {emailMd5, conta->email};
    a.tokenNovo = NovoCodigoAtivacao();
    const qint64 t = agora();
    // The client gets the plain token once; only its hash is kept.
    armazem_.novaSessao(HashCodigo(a.tokenNovo), emailMd5, t + limites_.validadeSessao);
    a.registro = QStringLiteral("sessão aberta");
    return a;
}
