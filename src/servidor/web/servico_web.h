#pragma once
// The web page where people without the desktop program sign in, choose one of the team's
// templates, send a file and fetch the result. Everything the browser loads comes from the
// program itself; every other answer is JSON, and user text reaches the page only as data.
// Knows nothing of the HTTP library: the listener hands it plain requests.

#include "servidor/web/arquivos_web.h"
#include "servidor/web/contas_web.h"

class ServicoWeb {
public:
    ServicoWeb(Armazem &armazem, ControleAcesso &acesso, ServicoUsuario &usuarios, ServicoEventos &eventos,
               ConfiguracaoWeb cfg);

    // From the request line and headers alone, before any byte of the body: whether the
    // body may come, how large, and where to keep it. A request that must prove a session
    // and an anti-forgery token is refused here when it does not.
    Admissao admitir(const PedidoWeb &pedido);
    RespostaWeb atender(const PedidoWeb &pedido);

    // Answers of the listener for a body it could not take.
    RespostaWeb corpoGrandeDemais(qint64 limite) const;
    RespostaWeb corpoInterrompido() const;

    const ConfiguracaoWeb &configuracao() const { return cfg_; }

private:
    RespostaWeb rotear(const PedidoWeb &pedido);
    RespostaWeb recurso(const QByteArray &caminho);

    ConfiguracaoWeb cfg_;
    ContasWeb contas_;
    ArquivosWeb arquivos_;
};
