#pragma once
// The page's account operations: sign in, sign up, the activation e-mail again, sign out,
// a forgotten password and a new one. They go through the user service's rules and the
// access control's throttling and sessions, as the desktop program's do.

#include "servidor/acesso.h"
#include "servidor/servico_usuario.h"
#include "servidor/web/armazem_web.h"
#include "servidor/web/configuracao_web.h"
#include "servidor/web/sessao_web.h"

#include <QJsonObject>

class ContasWeb {
public:
    ContasWeb(Armazem &armazem, ControleAcesso &acesso, ServicoUsuario &usuarios, const ConfiguracaoWeb &cfg)
        : armazem_(armazem), web_(armazem), acesso_(acesso), usuarios_(usuarios), cfg_(cfg)
    {
    }

    // The session the request's cookie names, when it is alive.
    std::optional<SessaoWeb> sessao(const PedidoWeb &pedido);

    RespostaWeb entrar(const QJsonObject &dados, const PedidoWeb &pedido);
    RespostaWeb cadastrar(const QJsonObject &dados, const PedidoWeb &pedido);
    RespostaWeb reenviar(const QJsonObject &dados, const PedidoWeb &pedido);
    RespostaWeb sair(const SessaoWeb &sessao, const PedidoWeb &pedido);
    RespostaWeb esqueci(const QJsonObject &dados);
    RespostaWeb redefinir(const QJsonObject &dados);
    RespostaWeb trocar(const QJsonObject &dados, const SessaoWeb &sessao, const PedidoWeb &pedido);
    RespostaWeb descrever(const SessaoWeb &sessao); // who is signed in, and the limits the page states

private:
    RespostaWeb pelaServicoUsuario(const QString &email, const QString &senha, const char *operacao,
                                   const PedidoWeb &pedido, const QString &sucesso);

    Armazem &armazem_;
    ArmazemWeb web_;
    ControleAcesso &acesso_;
    ServicoUsuario &usuarios_;
    const ConfiguracaoWeb &cfg_;
};
