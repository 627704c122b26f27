/*
 * Turns the output toolbar's choices into concrete values. It maps combo indices to separator and
 * delimiter text, an output format to its file in the documents folder, and a set of options to a
 * refusal text. It also builds the message shown after a save. The functions share no state and
 * need no call order.
 */
#include "processamento/processamento_local.h"

#include "entrada/pasta_documentos.h"
#include "entrada/leitura_texto.h"
#include "nucleo/nome_em_bytes.h"

QString SeparadorDoItem(int indice)
{
    static const char *const kItens[] = {",", ",", "|", ";"};
    // Any index outside 0 to 3, such as -1 from a combo with nothing selected, falls back to ",";
    // 2 gives "|" and 3 gives ";".
    return QString::fromLatin1(indice >= 0 && indice < 4 ? kItens[indice] : ",");
}

QString DelimitadorDoItem(int indice)
{
    static const char *const kItens[] = {"", "'", "\""};
    // Index 1 is a single quote and 2 a double quote; out-of-range indices give no delimiter, like
    // the caption item 0.
    return QString::fromLatin1(indice >= 0 && indice < 3 ? kItens[indice] : "");
}

QString ArquivoDoFormato(FormatoSaida formato)
{
    switch (formato) {
    case FormatoSaida::Texto:
        return CaminhoNosDocumentos(ArquivoSaida::Texto);
    case FormatoSaida::Sql:
        return CaminhoNosDocumentos(ArquivoSaida::Sql);
    case FormatoSaida::Excel:
        return CaminhoNosDocumentos(ArquivoSaida::Excel);
    case FormatoSaida::Json:
    case FormatoSaida::Xml:
        break;
    }
    // Json and Xml leave the switch and get an empty QString, meaning no file.
    return {};
}

QString MensagemArquivoSalvo(const QString &caminho, bool utf8ComBom, const QStringList &folhasDivididas)
{
    QString mensagem = QStringLiteral("Arquivo salvo com sucesso em: ") + NomeArquivoLegivel(caminho);
    if (utf8ComBom)
        mensagem += QStringLiteral("\n\nO arquivo foi gravado em UTF-8 (com marca de ordem de bytes) porque a saída "
                                   "contém caracteres que a página de código %1 não representa.")
                        .arg(PaginaDeCodigoAnsi());
    if (folhasDivididas.size() > 1)
        mensagem +=
            QStringLiteral("\n\nPlanilhas gravadas: ") + folhasDivididas.join(QStringLiteral(", ")) + QLatin1Char('.');
    return mensagem;
}

QString RecusaDosParametros(const ParametrosSaida &parametros)
{
    if (parametros.FormatoSaida == FormatoSaida::Sql && parametros.NomeTabela.trimmed().isEmpty())
        return QStringLiteral("Informe o nome da tabela para a saída SQL.");
    return {};
}
