#include "carga_entrada.h"

#include "erro_entrada.h"
#include "formato_entrada.h"
#include "lote_comum.h"

bool FormatoEntradaValido(const QString &formato)
{
    return QStringList{FormatoEntrada::Texto, FormatoEntrada::Excel, FormatoEntrada::Sql, FormatoEntrada::Json,
                       FormatoEntrada::Xml}
        .contains(formato);
}

bool CarregarEntradaLote(GridDados &grade, const QString &arquivo, QString &formato,
                         const std::function<void(int porMil)> &progresso)
{
    if (formato.isEmpty())
        formato = FormatoPorExtensao(arquivo);
    bool preenchida = false;
    const QString falha = FalhaDaCarga([&] {
        const ResultadoCarga resultado = CarregarGradeEntrada(grade, arquivo, formato, progresso);
        // What a load left out is told, and the work goes on; an SQL file without inserts
        // fills nothing and ends here.
        for (const QString &aviso : resultado.avisos)
            escreverErro(aviso);
        preenchida = resultado.gradePreenchida;
    });
    if (falha.isNull())
        return preenchida;
    escreverErro(MensagemErroEntrada(formato, falha));
    return false;
}

std::optional<int> CarregarEntradaDosArgumentos(const QStringList &argumentos, GridDados &grade, QString &formato)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {QStringLiteral("--formato")}, {}, lidos, motivo))
        return usoErrado(motivo);
    formato = lidos.valor(QStringLiteral("--formato"));
    if (lidos.valores.contains(QStringLiteral("--formato")) && !FormatoEntradaValido(formato))
        return usoErrado("formato desconhecido");
    if (!CarregarEntradaLote(grade, lidos.arquivo, formato))
        return 1;
    return std::nullopt;
}
