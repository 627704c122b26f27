// plandora-lote formatar: one mask applied to each value given, one result per line.

#include "lote/lote_comum.h"
#include "layout/mascara_formatacao.h"

int comandoFormatar(const QStringList &argumentos)
{
    if (argumentos.isEmpty())
        return usoErrado("falta a MASCARA");
    if (argumentos.size() == 1)
        return usoErrado("falta o VALOR");
    const MascaraCompilada mascara(argumentos.first());
    QByteArray saida;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        try {
            saida += mascara.aplicar(argumentos[i]).toUtf8();
            saida += '\n';
        } catch (const ErroFormatacao &erro) {
            // The results before the failing value still go out.
            escreverSaida(saida);
            escreverErro(erro.mensagem());
            return 1;
        }
    }
    return escreverSaida(saida) ? 0 : 1;
}
