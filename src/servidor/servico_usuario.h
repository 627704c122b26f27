#pragma once
// The user service: the four getUser messages (sign-in check, sign-up, activation e-mail
// again, run report) and the activation link, over the store and the mail.

#include "servidor/acesso.h"
#include "servidor/armazem.h"
#include "servidor/correio.h"
#include "servidor/status_http.h"

#include <QString>

struct ConfiguracaoServico {
    QString urlPublica;                // scheme://host:port the users reach, for the link
    qint64 validadeCodigo = 48 * 3600; // seconds
    int limiteEnviosPorHora = 5;
    ConfiguracaoCorreio correio;
};

struct Atendimento {
    QString operacao; // for the log
    QString desfecho; // for the log; never holds a digest
    QString resposta; // the getUser reply
};

class ServicoUsuario {
public:
    ServicoUsuario(ArmazemContas &armazem, ControleAcesso &acesso, ConfiguracaoServico cfg);

    // Answers one dadosEnviados text from the client at origem (its address, for the
    // limits on guessing and on sign-ups); throws ErroPedido for a message it refuses.
    Atendimento atender(const QString &dadosEnviados, const QString &origem);
    ResultadoAtivacao ativarPorCodigo(const QString &codigo);

    static QString caminhoAtivacao();

private:
    Atendimento consulta(const QString &emailMd5, const QString &senhaMd5, const QString &origem);
    Atendimento cadastro(const QString &email, const QString &senhaMd5, const QString &origem);
    Atendimento reenvio(const QString &email, const QString &senhaMd5, const QString &origem);
    // The answer while the account may not try from origem, if so.
    std::optional<Atendimento> bloqueio(const QString &operacao, const QString &emailMd5, const QString &origem);
    Atendimento movimento(const QString &email, const QString &entrada, const QString &saida);
    // Issues a new code and mails its link, within the hourly limit; returns the outcome.
    // Throws ErroEscrita when the mail could not be sent nor written to the outbox.
    QString enviarAtivacao(const QString &emailMd5, const QString &email);

    ArmazemContas &armazem_;
    ControleAcesso &acesso_;
    ConfiguracaoServico cfg_;
};

// True for an e-mail the service accepts: plausible, without control characters, only the
// characters an address may hold, at most 254 characters; blanks around it are kept.
bool EmailAceitavel(const QString &email);
