// plandora-lote grade: the input grid of a file, as JSON Lines.

#include "erro_entrada.h"
#include "formato_entrada.h"
#include "grid_dados.h"
#include "lote_comum.h"
#include "saida_json_linhas.h"

int comandoGrade(const QStringList &argumentos)
{
    QString arquivo, formato;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos[i];
        if (a == QLatin1String("--formato")) {
            if (++i >= argumentos.size())
                return usoErrado("--formato precisa de um valor");
            formato = argumentos[i];
            const QStringList validos{FormatoEntrada::Texto, FormatoEntrada::Excel, FormatoEntrada::Sql,
                                      FormatoEntrada::Json, FormatoEntrada::Xml};
            if (!validos.contains(formato))
                return usoErrado("formato desconhecido");
        } else if (a.startsWith(QLatin1String("--")) || !arquivo.isEmpty()) {
            return usoErrado("argumento inesperado");
        } else {
            arquivo = a;
        }
    }
    if (arquivo.isEmpty())
        return usoErrado("falta o ARQUIVO");
    if (formato.isEmpty())
        formato = FormatoPorExtensao(arquivo);

    GridDados grade;
    ResultadoCarga resultado;
    try {
        resultado = CarregarGradeEntrada(grade, arquivo, formato);
    } catch (const ErroEntrada &erro) {
        escreverErro(MensagemErroEntrada(formato, erro.mensagem()));
        return 1;
    } catch (const std::bad_alloc &) {
        escreverErro(MensagemErroEntrada(formato, QStringLiteral("Memória insuficiente para carregar o arquivo.")));
        return 1;
    } catch (const std::exception &erro) {
        escreverErro(MensagemErroEntrada(formato, QString::fromUtf8(erro.what())));
        return 1;
    }
    for (const QString &aviso : resultado.avisos)
        escreverErro(aviso);
    if (!resultado.gradePreenchida)
        return 1;
    if (!EscreverJsonLinhas(grade, stdout)) {
        escreverErro(QStringLiteral("Não foi possível escrever a saída."));
        return 1;
    }
    return 0;
}
