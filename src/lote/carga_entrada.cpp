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
    QString falha;
    try {
        const ResultadoCarga resultado = CarregarGradeEntrada(grade, arquivo, formato, progresso);
        // What a load left out is told, and the work goes on; an SQL file without inserts
        // fills nothing and ends here.
        for (const QString &aviso : resultado.avisos)
            escreverErro(aviso);
        return resultado.gradePreenchida;
    } catch (const ErroEntrada &erro) {
        falha = erro.mensagem();
    } catch (const std::bad_alloc &) {
        falha = QStringLiteral("Memória insuficiente para carregar o arquivo.");
    } catch (const std::exception &erro) {
        falha = QString::fromUtf8(erro.what());
    }
    escreverErro(MensagemErroEntrada(formato, falha));
    return false;
}
