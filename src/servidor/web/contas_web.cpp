/*
 * Answers the web page's account requests by reusing the server's own checks. Sign-in goes through
 * ControleAcesso with HTTP Basic credentials built from the e-mail and the password's digest.
 * Sign-up and the repeated activation mail go through ServicoUsuario as a '|'-joined command. A
 * session lives in a cookie whose token ControleAcesso checks as a Bearer token, and the CSRF
 * value is derived from that token. Resets store only HashCodigo of a random code, mail the code
 * in a link and redeem it through ArmazemWeb. Password changes check the current password under
 * ControleAcesso's lockout.
 */
#include "servidor/web/contas_web.h"

#include "servicos/biblioteca.h"
#include "servidor/registro.h"
#include "servidor/senhas.h"
#include "servidor/web/resposta_web.h"

#include <QDateTime>

namespace {

// Seconds since the Unix epoch, the same unit as the reset rows' criado_em and expira_em.
qint64 agora() { return QDateTime::currentSecsSinceEpoch(); }

// A missing or non-string field reads as an empty string.
QString texto(const QJsonObject &dados, const char *nome) { return dados.value(QLatin1String(nome)).toString(); }

const QString kPecaOutro = QStringLiteral(" Peça outro em \"Esqueci minha senha\".");

} // namespace

std::optional<SessaoWeb> ContasWeb::sessao(const PedidoWeb &pedido)
{
    // A request with no cookie token, or with one that ControleAcesso does not accept with status
    // 200, has no session. The caller sees only nullopt.
    const QString token = TokenDoCookie(pedido);
    if (token.isEmpty())
        return std::nullopt;
    const Acesso a = acesso_.verificar(QStringLiteral("Bearer ") + token, pedido.origem);
    if (a.status != 200)
        return std::nullopt;
    // The CSRF value is recomputed from the token on each request rather than stored.
    return SessaoWeb{a.usuario, token, CsrfDaSessao(token)};
}

RespostaWeb ContasWeb::descrever(const SessaoWeb &sessao)
{
    return RespostaJson(200, {{QStringLiteral("ok"), true},
                              {QStringLiteral("email"), sessao.usuario.email},
                              {QStringLiteral("csrf"), sessao.csrf},
                              {QStringLiteral("limiteUpload"), double(cfg_.limiteUpload)},
                              {QStringLiteral("validadeSessao"), double(cfg_.validadeSessao)},
                              {QStringLiteral("tempoLimite"), cfg_.tempoLimite}});
}

RespostaWeb ContasWeb::entrar(const QJsonObject &dados, const PedidoWeb &pedido)
{
    const QString email = texto(dados, "email");
    const QString senha = texto(dados, "senha");
    // Only the e-mail is trimmed before this check, so a password made only of spaces still passes
    // here.
    if (email.trimmed().isEmpty() || senha.isEmpty())
        return RespostaErro(400, QStringLiteral("Digite o e-mail e a senha."));
    // The same proof the desktop program gives: the e-mail and the digest of the password.
    const QByteArray credenciais = (email + QLatin1Char(':') + GerarMD5(senha)).toUtf8().toBase64();
    // Example: e-mail a@b and password x give "Basic " followed by the base64 of "a@b:" and
    // GerarMD5("x").
    const Acesso a = acesso_.verificar(QStringLiteral("Basic ") + QString::fromLatin1(credenciais), pedido.origem);
    // a.registro is logged for every outcome, before the status is looked at.
    Registrar(QStringLiteral("web: entrar: %1 (%2)").arg(a.registro, pedido.origem));
    // A 401 gets the page's own text in place of ControleAcesso's.
    if (a.status == 401)
        return RespostaErro(401, QStringLiteral("E-mail ou senha incorretos. Sem conta? Use \"Cadastrar\". "
                                                "Esqueceu a senha? Use \"Esqueci minha senha\"."));
    if (a.status != 200) {
        RespostaWeb r = RespostaErro(a.status, a.texto);
        // A 403 keeps ControleAcesso's text and adds inativa: true to the JSON.
        if (a.status == 403)
            r = RespostaJson(403, {{QStringLiteral("ok"), false},
                                   {QStringLiteral("erro"), a.texto},
                                   {QStringLiteral("inativa"), true}});
        return r;
    }
    // On success, the new token both opens the session cookie and produces the CSRF value sent in
    // the body.
    RespostaWeb r = descrever({a.usuario, a.tokenNovo, CsrfDaSessao(a.tokenNovo)});
    r.acrescentar("Set-Cookie", CookieAbrir(a.tokenNovo, pedido.tls));
    return r;
}

RespostaWeb ContasWeb::pelaServicoUsuario(const QString &email, const QString &senha, const char *operacao,
                                          const PedidoWeb &pedido, const QString &sucesso)
{
    if (email.trimmed().isEmpty() || senha.isEmpty())
        return RespostaErro(400, QStringLiteral("Digite o e-mail e a senha."));
    try {
        // The command joins the e-mail, the password's digest and the operation with '|'. The
        // reply is read as a code, then an optional '|' and a reason.
        const Atendimento a =
            usuarios_.atender(email + QLatin1Char('|') + GerarMD5(senha) + QLatin1Char('|') + QLatin1String(operacao),
                              pedido.origem);
        Registrar(QStringLiteral("web: %1 %2 (%3)").arg(a.operacao, a.desfecho, pedido.origem));
        // With no '|' in the reply, left(-1) gives the whole reply as the code and the reason
        // stays empty. Example: "LIMITE|text" gives code LIMITE, status 429 and "text" as the
        // message.
        const qsizetype barra = a.resposta.indexOf(QLatin1Char('|'));
        const QString codigo = a.resposta.left(barra);
        const QString motivo = barra < 0 ? QString() : a.resposta.mid(barra + 1);
        if (codigo == u"OK")
            return RespostaOk(motivo.isEmpty() ? sucesso : motivo);
        // Any other code, known or not, falls through to 400.
        const int status = codigo == u"CADASTRADO" ? 409
                           : codigo == u"CADASTRO" ? 404
                           : codigo == u"SENHA"    ? 401
                           : codigo == u"LIMITE"   ? 429
                                                   : 400;
        return RespostaErro(status, motivo.isEmpty() ? QStringLiteral("Pedido recusado.") : motivo);
    } catch (const ErroPedido &e) {
        return RespostaErro(400, e.mensagem());
    }
}

RespostaWeb ContasWeb::cadastrar(const QJsonObject &dados, const PedidoWeb &pedido)
{
    const QString email = texto(dados, "email");
    return pelaServicoUsuario(email, texto(dados, "senha"), "CADASTRO", pedido,
                              QStringLiteral("Conta criada. Enviamos um e-mail de ativação para %1: abra o link "
                                             "dele e depois entre aqui.")
                                  .arg(email.trimmed()));
}

RespostaWeb ContasWeb::reenviar(const QJsonObject &dados, const PedidoWeb &pedido)
{
    const QString email = texto(dados, "email");
    return pelaServicoUsuario(email, texto(dados, "senha"), "REENVIA_EMAIL", pedido,
                              QStringLiteral("E-mail de ativação enviado de novo para %1.").arg(email.trimmed()));
}

RespostaWeb ContasWeb::sair(const SessaoWeb &sessao, const PedidoWeb &pedido)
{
    // Only this session's row is deleted, found by its token hash. The cookie is then replaced by
    // one that ends it.
    web_.encerrarSessao(HashCodigo(sessao.token));
    Registrar(QStringLiteral("web: sessão encerrada (%1)").arg(pedido.origem));
    RespostaWeb r = RespostaOk(QStringLiteral("Você saiu."));
    r.acrescentar("Set-Cookie", CookieEncerrar(pedido.tls));
    return r;
}

RespostaWeb ContasWeb::esqueci(const QJsonObject &dados)
{
    const QString email = texto(dados, "email");
    if (!EmailAceitavel(email))
        return RespostaErro(400, QStringLiteral("E-mail inválido."));
    // Whole hours for the texts, never less than 1: 3600 gives 1, 5400 gives 1 and 1800 gives 1.
    const qint64 horas = std::max<qint64>(1, cfg_.validadeRedefinicao / 3600);
    // The same answer whether there is an account or not: the page does not tell who has one.
    const RespostaWeb resposta =
        RespostaOk(QStringLiteral("Se houver uma conta ativa com este e-mail, enviamos a ela um link para criar uma "
                                  "nova senha. O link vale por %1 hora(s) e uma só vez.")
                       .arg(horas));
    // The account is looked up by GerarMD5 of the e-mail exactly as it was given.
    const QString emailMd5 = GerarMD5(email);
    const auto conta = armazem_.conta(emailMd5);
    const qint64 t = agora();
    // Missing and inactive accounts get the same answer and no mail; only the log tells them
    // apart.
    if (!conta || !conta->ativa) {
        Registrar(QStringLiteral("web: nova senha pedida para conta inexistente ou inativa, nada enviado"));
        return resposta;
    }
    // Counts the sends of the last 3600 seconds. With the default limit of 5, a sixth request
    // within the hour sends nothing but still gets the same answer.
    if (armazem_.enviosDesde(emailMd5, t - 3600) >= cfg_.limiteEnviosPorHora) {
        Registrar(QStringLiteral("web: nova senha: limite de %1 e-mails por hora atingido, nada enviado")
                      .arg(cfg_.limiteEnviosPorHora));
        return resposta;
    }
    // Only HashCodigo of the code is stored; the code itself leaves the server only in the mail.
    const QString codigo = NovoCodigoAtivacao();
    // The link expires validadeRedefinicao seconds from now, 3600 by default.
    web_.novaRedefinicao(emailMd5, HashCodigo(codigo), t, t + cfg_.validadeRedefinicao);
    // The code goes after '#': browsers never send it to a server, in a request or a Referer.
    const QString link = cfg_.urlWeb + QStringLiteral("/#redefinir=") + codigo;
    const QString destino = conta->email.trimmed();
    const QString corpo = QStringLiteral("Olá,\n\nPara criar uma nova senha da sua conta do Vexo Plandora (%1), abra o "
                                         "link abaixo em até %2 hora(s):\n\n%3\n\nO link vale uma só vez. Se você não "
                                         "pediu uma nova senha, ignore esta mensagem: a senha atual continua valendo.\n")
                              .arg(destino)
                              .arg(horas)
                              .arg(link);
    // A failed send is only logged. The reset row is already stored and the answer does not
    // change.
    const ResultadoEnvio envio =
        EnviarEmail(cfg_.correio, destino, QStringLiteral("Nova senha do Vexo Plandora"), corpo);
    Registrar(envio.enviado ? QStringLiteral("web: e-mail de nova senha em %1").arg(envio.detalhe)
                            : QStringLiteral("web: e-mail de nova senha NÃO enviado (%1)").arg(envio.detalhe));
    return resposta;
}

RespostaWeb ContasWeb::redefinir(const QJsonObject &dados)
{
    const QString codigo = texto(dados, "codigo");
    const QString senha = texto(dados, "senha");
    const QString desconhecido = QStringLiteral("Este link não vale.") + kPecaOutro;
    // A malformed code gets the same 404 as an unknown one, without touching the store.
    if (!CodigoBemFormado(codigo))
        return RespostaErro(404, desconhecido);
    if (senha.isEmpty())
        return RespostaErro(400, QStringLiteral("Digite a nova senha."));
    // The new password is stored as ProtegerSenha of its MD5 digest, the form that ConferirSenha
    // checks in trocar.
    switch (web_.redefinir(HashCodigo(codigo), ProtegerSenha(GerarMD5(senha)), agora())) {
    case ResultadoRedefinicao::Feita:
        Registrar(QStringLiteral("web: senha redefinida pelo link; sessões da conta encerradas"));
        return RespostaOk(QStringLiteral("Senha alterada. Todas as sessões desta conta foram encerradas; entre com a "
                                         "nova senha."));
    case ResultadoRedefinicao::JaUsada:
        return RespostaErro(410, QStringLiteral("Este link já foi usado.") + kPecaOutro);
    case ResultadoRedefinicao::Expirada:
        return RespostaErro(410, QStringLiteral("Este link expirou.") + kPecaOutro);
    // Desconhecida falls through to the same 404 as a malformed code.
    case ResultadoRedefinicao::Desconhecida:
        break;
    }
    return RespostaErro(404, desconhecido);
}

RespostaWeb ContasWeb::trocar(const QJsonObject &dados, const SessaoWeb &sessao, const PedidoWeb &pedido)
{
    const QString atual = texto(dados, "atual");
    const QString nova = texto(dados, "nova");
    if (atual.isEmpty() || nova.isEmpty())
        return RespostaErro(400, QStringLiteral("Digite a senha atual e a nova."));
    const QString &emailMd5 = sessao.usuario.emailMd5;
    // When this account and origin are locked out, the answer is 429 with the wait, before the
    // current password is checked.
    if (const auto espera = acesso_.bloqueada(emailMd5, pedido.origem))
        return RespostaErro(429, TextoMuitasTentativas(*espera));
    const auto conta = armazem_.conta(emailMd5);
    // A missing account is counted as a failed attempt, just as a wrong password is.
    if (!conta || !ConferirSenha(conta->senha, GerarMD5(atual))) {
        acesso_.falhou(emailMd5, pedido.origem);
        return RespostaErro(403, QStringLiteral("A senha atual não confere."));
    }
    // The current session's token hash is kept, so the user stays signed in while the account's
    // other sessions end.
    web_.trocarSenha(emailMd5, ProtegerSenha(GerarMD5(nova)), HashCodigo(sessao.token));
    Registrar(QStringLiteral("web: senha trocada; as outras sessões da conta encerradas (%1)").arg(pedido.origem));
    return RespostaOk(QStringLiteral("Senha trocada. As outras sessões desta conta foram encerradas."));
}
