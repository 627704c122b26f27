/*
 * Handles the account protocol, whose messages are fields joined by "|". Logins check a password
 * digest against the stored crypto_pwhash string. Sign-ups store an inactive account and mail an
 * activation link, and resends mail a new link. Run reports record an input/output format pair for
 * an active account. Logins and resends first ask ControleAcesso whether the e-mail and origin are
 * blocked, and they report each wrong password to it. Sign-ups are limited per origin per hour and
 * activation mails per account per hour, and codes are kept only as hashes.
 */
#include "servidor/servico_usuario.h"

#include "servicos/biblioteca.h"
#include "servidor/registro.h"
#include "servidor/senhas.h"

#include <QDateTime>
#include <QStringList>

namespace {

// The formats a run report may name, compared exactly, so lowercase names are refused.
const QStringList kFormatos = {"TEXT", "EXCEL", "JSON", "SQL", "XML"};

qint64 agora() { return QDateTime::currentSecsSinceEpoch(); }

void exigirDigest(const QString &texto, const QString &campo)
{
    // Digests travel as 32 lowercase hexadecimal digits, the form of an MD5; uppercase digests are
    // refused.
    if (!HexadecimalMinusculo(texto, 32))
        throw ErroPedido(QStringLiteral("Mensagem inválida: %1 deve ser um MD5 em hexadecimal.").arg(campo));
}

void exigirEmail(const QString &email)
{
    if (!EmailAceitavel(email))
        throw ErroPedido(QStringLiteral("E-mail inválido."));
}

} // namespace

bool EmailAceitavel(const QString &email)
{
    // The length limit applies to the raw text before trimming, and ValidarEmail must also accept
    // the address.
    if (email.size() > 254 || !ValidarEmail(email))
        return false;
    // Only the trimmed address is limited to letters, digits, @ and this punctuation, so spaces at
    // the ends pass here while inner spaces do not.
    const QString endereco = email.trimmed();
    int arrobas = 0;
    for (QChar c : endereco) {
        if (c == '@')
            ++arrobas;
        else if (!c.isLetterOrNumber() && !QStringLiteral(".!#$%&'*+/=?^_`{|}~-").contains(c))
            return false;
    }
    // The untrimmed text is scanned again for control and format characters and for line and
    // paragraph separators. A newline at either end, which trimming would hide, is still refused.
    for (QChar c : email)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    // Exactly one @ is allowed: "a@b@c" and "ab" both fail.
    return arrobas == 1;
}

ServicoUsuario::ServicoUsuario(ArmazemContas &armazem, ControleAcesso &acesso, ConfiguracaoServico cfg)
    : armazem_(armazem), acesso_(acesso), cfg_(std::move(cfg))
{
}

std::optional<Atendimento> ServicoUsuario::bloqueio(const QString &operacao, const QString &emailMd5,
                                                    const QString &origem)
{
    // Past the limit the password is not even checked, right or wrong.
    const auto espera = acesso_.bloqueada(emailMd5, origem);
    if (!espera)
        return std::nullopt;
    // A blocked attempt answers LIMITE with the wait text and records nothing, neither success nor
    // failure.
    return Atendimento{operacao, QStringLiteral("muitas tentativas, nada conferido"),
                       QStringLiteral("LIMITE|") + TextoMuitasTentativas(*espera)};
}

QString ServicoUsuario::caminhoAtivacao() { return QStringLiteral("/vorazuru/multi/plandora/ativar"); }

Atendimento ServicoUsuario::atender(const QString &dadosEnviados, const QString &origem)
{
    const QStringList campos = dadosEnviados.split('|');
    const qsizetype n = campos.size();
    // The run report has the operation third of four; an e-mail may itself hold "|", so
    // the fields are taken from the right and whatever is left is the e-mail.
    if (n >= 4 && campos[n - 2] == u"MOVIMENTO")
        return movimento(campos.mid(0, n - 3).join('|'), campos[n - 3], campos[n - 1]);
    // With fewer than three fields there is no room for an e-mail, a password and an operation.
    if (n < 3)
        throw ErroPedido(QStringLiteral("Mensagem inválida: faltam campos."));
    const QString &operacao = campos[n - 1];
    const QString &senha = campos[n - 2];
    const QString email = campos.mid(0, n - 2).join('|');
    if (operacao == u"CONSULTA")
        return consulta(email, senha, origem);
    if (operacao == u"CADASTRO")
        return cadastro(email, senha, origem);
    if (operacao == u"REENVIA_EMAIL")
        return reenvio(email, senha, origem);
    throw ErroPedido(QStringLiteral("Operação desconhecida."));
}

Atendimento ServicoUsuario::consulta(const QString &emailMd5, const QString &senhaMd5, const QString &origem)
{
    exigirDigest(emailMd5, QStringLiteral("o e-mail"));
    exigirDigest(senhaMd5, QStringLiteral("a senha"));
    const QString op = QStringLiteral("CONSULTA");
    if (auto b = bloqueio(op, emailMd5, origem))
        return *b;
    const auto conta = armazem_.conta(emailMd5);
    QString resposta;
    // An unknown account answers CADASTRO and a wrong password SENHA. Otherwise the answer is OK
    // or INATIVO by the account's state, and only SENHA counts as a failed attempt.
    if (!conta)
        resposta = QStringLiteral("CADASTRO");
    else if (!ConferirSenha(conta->senha, senhaMd5))
        resposta = QStringLiteral("SENHA");
    else
        resposta = conta->ativa ? QStringLiteral("OK") : QStringLiteral("INATIVO");
    if (resposta == u"SENHA")
        acesso_.falhou(emailMd5, origem);
    return {op, resposta, resposta};
}

Atendimento ServicoUsuario::cadastro(const QString &email, const QString &senhaMd5, const QString &origem)
{
    exigirEmail(email);
    exigirDigest(senhaMd5, QStringLiteral("a senha"));
    const QString op = QStringLiteral("CADASTRO");
    const QString emailMd5 = GerarMD5(email);
    // An account, active or not, is never touched by a sign-up: a new password for someone
    // else's account would be taken over by whoever follows its activation link.
    const Atendimento existe{op, QStringLiteral("e-mail já cadastrado, nada mudou"),
                             QStringLiteral("CADASTRADO|Este e-mail já está cadastrado. Entre com a sua senha; se a "
                                            "conta ainda não foi ativada, peça de novo o e-mail de ativação.")};
    if (armazem_.conta(emailMd5))
        return existe;
    const qint64 t = agora();
    const int limite = acesso_.limites().cadastrosPorHora;
    // Sign-ups from this origin in the last 3600 seconds count against the limit. With a limit of
    // 5, for example, the sixth within the hour is refused without writing anything.
    if (armazem_.cadastrosDesde(origem, t - 3600) >= limite)
        return {op, QStringLiteral("limite de %1 cadastros por hora atingido").arg(limite),
                QStringLiteral("LIMITE|Muitos cadastros feitos deste endereço. Tente de novo daqui a uma hora.")};
    // A false return gets the same answer as an existing account.
    if (!armazem_.gravarCadastro(emailMd5, email, ProtegerSenha(senhaMd5), t))
        return existe;
    // Counted only after the account is written, so refused and duplicate sign-ups do not use up
    // the origin's quota.
    armazem_.registrarCadastro(origem, t);
    // If the mail fails, enviarAtivacao throws after the account was written, so the account stays
    // inactive and a resend can follow.
    return {op, "conta inativa gravada; " + enviarAtivacao(emailMd5, email), QStringLiteral("OK")};
}

Atendimento ServicoUsuario::reenvio(const QString &email, const QString &senhaMd5, const QString &origem)
{
    exigirEmail(email);
    exigirDigest(senhaMd5, QStringLiteral("a senha"));
    const QString emailMd5 = GerarMD5(email);
    const QString op = QStringLiteral("REENVIA_EMAIL");
    // The block check comes before the account lookup, so a blocked caller learns nothing about
    // the account.
    if (auto b = bloqueio(op, emailMd5, origem))
        return *b;
    const auto conta = armazem_.conta(emailMd5);
    if (!conta)
        return {op, QStringLiteral("conta inexistente"), QStringLiteral("CADASTRO|Não há conta para este e-mail.")};
    // An active account answers OK before any password check, and an unknown one answers CADASTRO
    // without counting a failure.
    if (conta->ativa)
        return {op, QStringLiteral("conta já ativa"), QStringLiteral("OK|Esta conta já está ativa.")};
    if (!ConferirSenha(conta->senha, senhaMd5)) {
        acesso_.falhou(emailMd5, origem);
        return {op, QStringLiteral("senha incorreta"), QStringLiteral("SENHA|Senha incorreta.")};
    }
    return {op, enviarAtivacao(emailMd5, email), QStringLiteral("OK")};
}

Atendimento ServicoUsuario::movimento(const QString &email, const QString &entrada, const QString &saida)
{
    exigirEmail(email);
    if (!kFormatos.contains(entrada) || !kFormatos.contains(saida))
        throw ErroPedido(QStringLiteral("Mensagem inválida: formato desconhecido."));
    const QString emailMd5 = GerarMD5(email);
    const auto conta = armazem_.conta(emailMd5);
    // Unknown and inactive accounts get the same answer, and a run report carries no password to
    // check.
    if (!conta || !conta->ativa)
        throw ErroPedido(QStringLiteral("Não há conta ativa para este e-mail."));
    armazem_.gravarMovimento(emailMd5, email, entrada, saida, agora());
    return {QStringLiteral("MOVIMENTO"), QStringLiteral("%1 -> %2 gravado").arg(entrada, saida), QStringLiteral("OK")};
}

QString ServicoUsuario::enviarAtivacao(const QString &emailMd5, const QString &email)
{
    const qint64 t = agora();
    // Counts the mails sent to this account in the last hour. At the limit nothing is generated or
    // stored, and the returned text is only a log note, since the callers still answer OK.
    if (armazem_.enviosDesde(emailMd5, t - 3600) >= cfg_.limiteEnviosPorHora)
        return QStringLiteral("limite de %1 e-mails por hora atingido, nada enviado").arg(cfg_.limiteEnviosPorHora);
    const QString codigo = NovoCodigoAtivacao();
    // Only the hash is stored, with its issue and expiry times. The plain code goes only into the
    // link, and into the log when there is no mail URL.
    armazem_.novoCodigo(emailMd5, HashCodigo(codigo), t, t + cfg_.validadeCodigo);

    const QString link = cfg_.urlPublica + caminhoAtivacao() + "?codigo=" + codigo;
    const QString destino = email.trimmed();
    // Validity in whole hours, at least 1: 172800 seconds give 48 and 1800 give 1.
    const qint64 horas = std::max<qint64>(1, cfg_.validadeCodigo / 3600);
    const QString corpo = QStringLiteral("Olá,\n\nPara ativar a sua conta do Vexo Plandora (%1), abra o link abaixo"
                                         " em até %2 horas:\n\n%3\n\nSe você não pediu este cadastro, ignore esta"
                                         " mensagem.\n")
                              .arg(destino)
                              .arg(horas)
                              .arg(link);
    const ResultadoEnvio envio =
        EnviarEmail(cfg_.correio, destino, QStringLiteral("Ative a sua conta do Vexo Plandora"), corpo);
    if (cfg_.correio.url.isEmpty())
        Registrar(QStringLiteral("link de ativação para %1: %2").arg(destino, link));
    if (envio.enviado)
        return QStringLiteral("e-mail de ativação em %1").arg(envio.detalhe);
    // The account stays (a new mail can be asked for), but the user is told the mail did not
    // go; never "OK".
    Registrar(QStringLiteral("e-mail de ativação para %1 NÃO enviado: %2").arg(destino, envio.detalhe));
    const QString texto =
        QStringLiteral("O servidor não conseguiu enviar o e-mail de ativação (%1). A conta está "
                       "cadastrada: peça o e-mail de novo mais tarde.")
            .arg(cfg_.correio.url.isEmpty() ? QStringLiteral("a caixa de saída do servidor não "
                                                             "aceita gravação; o disco pode estar cheio")
                                            : QStringLiteral("o servidor de e-mail não o aceitou"));
    // Without a mail URL the failure is a local write, reported as ErroEscrita; otherwise it is
    // reported as a service error from the mail server.
    if (cfg_.correio.url.isEmpty())
        throw ErroEscrita(texto);
    throw ErroPlandora(CodigoErro::Servico, texto);
}

ResultadoAtivacao ServicoUsuario::ativarPorCodigo(const QString &codigo)
{
    // A badly formed code returns Desconhecida without any lookup. A well-formed one is hashed and
    // checked by the store against the current time.
    if (!CodigoBemFormado(codigo))
        return ResultadoAtivacao::Desconhecida;
    return armazem_.usarCodigo(HashCodigo(codigo), agora());
}
