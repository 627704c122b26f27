/*
 * Splits the user's paths into steps and runs the nested reading. Every file is flattened in turn
 * into one MontadorAchatado over a fresh grid, and that grid replaces grade only after concluir
 * succeeds.
 */
#include "entrada/registros_aninhados.h"

#include "entrada/erro_entrada.h"
#include "entrada/leitura_texto.h"
#include "entrada/montador_achatado.h"

#include <QFileInfo>

namespace {

// Carried paths are followed together with a bit each.
constexpr int kMaximoLevados = 64;

} // namespace

QStringList PassosDoCaminho(const QString &caminho)
{
    QStringList passos;
    // A step of blanks only, as in "a/ /b", is dropped like an empty one, leaving a and b.
    for (const QString &passo : caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString limpo = passo.trimmed();
        if (!limpo.isEmpty())
            passos << limpo;
    }
    return passos;
}

QStringList CaminhosLevados(const QString &lista)
{
    QStringList caminhos;
    for (const QString &caminho : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!PassosDoCaminho(caminho).isEmpty())
            caminhos << caminho.trimmed();
    return caminhos;
}

QStringList CarregarRegistrosAninhados(GridDados &grade, const QStringList &arquivos, FormatoEntrada formato,
                                       const RegistrosAninhados &opcoes, const FuncaoProgresso &progresso)
{
    if (formato != FormatoEntrada::Xml && formato != FormatoEntrada::Json)
        throw ErroEntrada(QStringLiteral("Só arquivos XML e JSON são lidos por um caminho de registro."));
    if (opcoes.levar.size() > kMaximoLevados)
        throw ErroEntrada(
            QStringLiteral("No máximo %1 caminhos podem ser levados para cada registro.").arg(kMaximoLevados));
    // Every carried path is checked before any file is read, so a bad option fails with nothing
    // loaded.
    for (const QString &levado : opcoes.levar)
        if (PassosDoCaminho(levado).isEmpty())
            throw ErroEntrada(QStringLiteral("O caminho levado para cada registro \"%1\" está vazio.").arg(levado));
    // A grid of its own: an error from any file or from concluir leaves grade as it was.
    GridDados tabela;
    MontadorAchatado montador(tabela, opcoes);
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        const QString &arquivo = arquivos[i];
        montador.iniciarArquivo(QFileInfo(arquivo).fileName());
        FuncaoProgresso parte;
        if (progresso)
            parte = [&progresso, i, n = arquivos.size()](int porMil) { progresso(int((i * 1000 + porMil) / n)); };
        try {
            if (formato == FormatoEntrada::Xml)
                AchatarXml(montador, arquivo, parte);
            else
                AchatarJson(montador, LerArquivoTexto(arquivo), parte);
        } catch (const ErroEntrada &erro) {
            // Among many files, the one at fault is named.
            if (arquivos.size() == 1)
                throw;
            throw ErroEntrada(QStringLiteral("%1: %2").arg(QFileInfo(arquivo).fileName(), erro.mensagem()));
        }
    }
    const QStringList avisos = montador.concluir();
    grade = std::move(tabela);
    return avisos;
}

ResultadoCarga CarregarGradeEntrada(GridDados &grade, const QString &caminho, FormatoEntrada formato,
                                    const RegistrosAninhados &opcoes, const FuncaoProgresso &progresso)
{
    // An empty record path falls back to the flat reading, without notices.
    if (!opcoes.ativo())
        return CarregarGradeEntrada(grade, caminho, formato, progresso);
    return {CarregarRegistrosAninhados(grade, {caminho}, formato, opcoes, progresso)};
}
