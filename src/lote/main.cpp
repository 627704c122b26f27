// plandora-lote: the engine without a window, for scripted and large jobs.
//   plandora-lote grade ARQUIVO [--formato TEXT|EXCEL|SQL|JSON|XML]
// Exit status: 0 done, 1 the file could not be processed, 2 bad arguments.

#include "erro_entrada.h"
#include "formato_entrada.h"
#include "grid_dados.h"
#include "saida_json_linhas.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

const char *const kUso =
    "uso: plandora-lote grade ARQUIVO [--formato TEXT|EXCEL|SQL|JSON|XML]\n"
    "  Carrega ARQUIVO como o botão de entrada do formato e escreve a grade de entrada\n"
    "  em JSON Lines: um vetor de textos por linha da grade, a partir da linha 1.\n"
    "  Sem --formato, a extensão decide (.xls EXCEL, .sql SQL, .json JSON, .xml XML,\n"
    "  qualquer outra TEXT).\n";

int usoErrado(const char *motivo)
{
    std::fprintf(stderr, "plandora-lote: %s\n%s", motivo, kUso);
    return 2;
}

void escreverErro(const QString &mensagem)
{
    const QByteArray texto = mensagem.toUtf8();
    std::fwrite(texto.constData(), 1, std::size_t(texto.size()), stderr);
    std::fputc('\n', stderr);
}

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
    try {
        CarregarGradeEntrada(grade, arquivo, formato);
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
    if (!EscreverJsonLinhas(grade, stdout)) {
        escreverErro(QStringLiteral("Não foi possível escrever a saída."));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    if (argumentos.isEmpty())
        return usoErrado("falta o comando");
    const QString comando = argumentos.takeFirst();
    if (comando == QLatin1String("grade"))
        return comandoGrade(argumentos);
    return usoErrado("comando desconhecido");
}
