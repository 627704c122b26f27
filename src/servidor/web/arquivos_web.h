#pragma once
// The page's templates and files: the team's templates with their mapping tables, a file
// sent for one of them (processed by the event service, so the result is the one the
// other clients get), and the user's own files, fetched or removed.

#include "servidor/servico_eventos.h"
#include "servidor/web/armazem_web.h"
#include "servidor/web/sessao_web.h"

#include <QJsonObject>

class ArquivosWeb {
public:
    ArquivosWeb(Armazem &armazem, ServicoEventos &eventos) : armazem_(armazem), web_(armazem), eventos_(eventos) {}

    RespostaWeb templates();
    RespostaWeb mapeamento(const QString &id);
    RespostaWeb enviar(const PedidoWeb &pedido, const Usuario &usuario);
    RespostaWeb listar(const Usuario &usuario);
    RespostaWeb baixar(const QString &nome, const Usuario &usuario);
    RespostaWeb remover(const QJsonObject &dados, const Usuario &usuario);

private:
    QString nomeParaBaixar(const ArquivoGuardado &arquivo);

    Armazem &armazem_;
    ArmazemWeb web_;
    ServicoEventos &eventos_;
};

// The Content-Type of a file by its name's extension.
QByteArray TipoDoArquivo(const QString &nome);
// Content-Disposition for a download: an ASCII name, and the exact one in UTF-8 (RFC 6266).
QByteArray DisposicaoAnexo(const QString &nome);
