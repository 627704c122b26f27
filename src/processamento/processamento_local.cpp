#include "processamento_local.h"

#include "pasta_documentos.h"
#include "leitura_texto.h"
#include "texto_delimitado.h"

QString SeparadorDoItem(int indice)
{
    static const char *const kItens[] = {",", ",", "|", ";"};
    return QString::fromLatin1(indice >= 0 && indice < 4 ? kItens[indice] : ",");
}

QString DelimitadorDoItem(int indice)
{
    static const char *const kItens[] = {"", "'", "\""};
    return QString::fromLatin1(indice >= 0 && indice < 3 ? kItens[indice] : "");
}

// Each generated line is split on its own, not the text they make together: a quoted
// value may hold a line break.
void PreencherGradeSaida(GridDados &gradeSaida, const SaidaGerada &saida, const QString &separador)
{
    gradeSaida.usarRotulosA1();
    gradeSaida.setRowCount(0);
    gradeSaida.setColumnCount(0);
    gradeSaida.limparCelulasNaoFixas();
    if (saida.linhas() == 0)
        return;
    const std::string sep = separador.toStdString();
    const char delimitador = sep.size() == 1 ? sep[0] : ',';
    gradeSaida.setRowCount(int(saida.linhas()) + 1);
    DivisorCampos divisor;
    for (std::size_t i = 0; i < saida.linhas(); ++i) {
        const auto &campos = divisor.dividir(saida.linha(i), delimitador);
        if (int(campos.size()) >= gradeSaida.columnCount())
            gradeSaida.setColumnCount(int(campos.size()) + 1);
        for (std::size_t c = 0; c < campos.size(); ++c)
            gradeSaida.setCelulaUtf8(int(c) + 1, int(i) + 1, campos[c]);
    }
}

QString ArquivoDoFormato(const QString &formatoSaida)
{
    if (formatoSaida == QLatin1String("TEXT"))
        return CaminhoNosDocumentos(ArquivoSaida::Texto);
    if (formatoSaida == QLatin1String("SQL"))
        return CaminhoNosDocumentos(ArquivoSaida::Sql);
    if (formatoSaida == QLatin1String("EXCEL"))
        return CaminhoNosDocumentos(ArquivoSaida::Excel);
    return {};
}

QString MensagemArquivoSalvo(const QString &caminho, bool utf8ComBom, const QStringList &folhasDivididas)
{
    QString mensagem = QStringLiteral("Arquivo salvo com sucesso em: ") + caminho;
    if (utf8ComBom)
        mensagem += QStringLiteral("\n\nO arquivo foi gravado em UTF-8 (com marca de ordem de bytes) porque a saída "
                                   "contém caracteres que a página de código %1 não representa.")
                        .arg(PaginaDeCodigoAnsi());
    if (folhasDivididas.size() > 1)
        mensagem += QStringLiteral("\n\nPlanilhas gravadas: ") + folhasDivididas.join(QStringLiteral(", ")) + QLatin1Char('.');
    return mensagem;
}
