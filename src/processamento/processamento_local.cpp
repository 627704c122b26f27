#include "processamento/processamento_local.h"

#include "entrada/pasta_documentos.h"
#include "entrada/leitura_texto.h"
#include "nucleo/nome_em_bytes.h"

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

namespace {
// The double quotes that enclose a value (the delimiter, or the quoting of a value that
// holds the separator) are the text file's, not the value's: they come off, and their
// doubling inside is undone. Apostrophes stay.
std::string_view celulaDoCampo(std::string_view campo, std::string &buffer)
{
    if (campo.size() < 2 || campo.front() != '"' || campo.back() != '"')
        return campo;
    buffer.clear();
    const std::string_view dentro = campo.substr(1, campo.size() - 2);
    for (std::size_t i = 0; i < dentro.size(); ++i) {
        buffer += dentro[i];
        if (dentro[i] == '"' && i + 1 < dentro.size() && dentro[i + 1] == '"')
            ++i;
    }
    return buffer;
}
} // namespace

void PreencherGradeSaida(GridDados &gradeSaida, const std::function<void(const ReceptorCampos &)> &gerar)
{
    gradeSaida.usarRotulosA1();
    gradeSaida.setRowCount(0);
    gradeSaida.setColumnCount(0);
    gradeSaida.limparCelulasNaoFixas();
    int linha = 1;
    std::string buffer;
    gerar([&](const std::vector<std::string> &campos) {
        if (linha >= gradeSaida.rowCount())
            gradeSaida.setRowCount(linha + 1000);
        if (int(campos.size()) >= gradeSaida.columnCount())
            gradeSaida.setColumnCount(int(campos.size()) + 1);
        for (std::size_t c = 0; c < campos.size(); ++c)
            gradeSaida.setCelulaUtf8(int(c) + 1, linha, celulaDoCampo(campos[c], buffer));
        ++linha;
    });
    if (linha > 1)
        gradeSaida.setRowCount(linha);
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
