/*
 * Shared helpers of plandora-lote's commands: error and usage messages on standard error, data on
 * standard output, option parsing and the exit status of a server failure. Two file-level
 * pointers, set by DefinirComandoAtual and DefinirApagadorDeProgresso, let usoErrado print the
 * running command's synopsis and let each error line first erase a progress line. While either
 * pointer is null, the general usage is printed and nothing is erased. The statuses used are 1 for
 * a failure, 2 for wrong usage and kStatusServidor for a server failure.
 */
#include "lote/lote_comum.h"

#include "nucleo/nome_em_bytes.h"
#include "templates/conexao_dados.h"

#include <cstdio>

namespace {

const ComandoLote *g_comando = nullptr;
void (*g_apagarProgresso)() = nullptr;

void escreverLinhaDeErro(const QByteArray &texto)
{
    // The progress line is erased first so that the error does not share its line.
    if (g_apagarProgresso)
        g_apagarProgresso();
    std::fwrite(texto.constData(), 1, std::size_t(texto.size()), stderr);
    std::fputc('\n', stderr);
    // Each line is flushed at once, so it is not held behind later output.
    std::fflush(stderr);
}

} // namespace

void DefinirComandoAtual(const ComandoLote *comando) { g_comando = comando; }

void DefinirApagadorDeProgresso(void (*apagar)()) { g_apagarProgresso = apagar; }

int usoErrado(const QString &motivo)
{
    escreverErro(motivo);
    if (g_comando)
        std::fprintf(stderr, "uso: %s\nUse plandora-lote %s --help.\n", g_comando->sinopse, g_comando->nome);
    else
        std::fputs("uso: plandora-lote [--locale NOME] [--codificacao NOME] COMANDO [ARGUMENTOS]\n"
                   "Use plandora-lote COMANDO --help.\n",
                   stderr);
    // Status 2 sets wrong usage apart from a failure, which returns 1.
    return 2;
}

void escreverErro(const QString &mensagem) { escreverLinhaDeErro("plandora-lote: " + mensagem.toUtf8()); }

void escreverErroArquivo(const QString &arquivo, const QString &mensagem)
{
    escreverLinhaDeErro("plandora-lote: " + NomeArquivoLegivel(arquivo).toUtf8() + ": " + mensagem.toUtf8());
}

int falhaAoEscrever()
{
    escreverErro(QStringLiteral("não foi possível escrever a saída."));
    return 1;
}

bool escreverSaida(const QByteArray &texto)
{
    // fflush is checked as well, so output that cannot be delivered, for example to a closed pipe,
    // is reported.
    if (std::fwrite(texto.constData(), 1, std::size_t(texto.size()), stdout) == std::size_t(texto.size())
        && std::fflush(stdout) == 0)
        return true;
    falhaAoEscrever();
    return false;
}

bool LerArgumentos(const QStringList &argumentos, const QStringList &opcoesComValor, const QStringList &marcas,
                   ArgumentosLidos &lidos, QString &motivo, const QString &falta)
{
    bool opcoes = true;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos[i];
        // After "--", every argument is a name, even when it starts with "-".
        if (opcoes && a == QLatin1String("--")) {
            opcoes = false;
        } else if (opcoes && opcoesComValor.contains(a)) {
            // An option at the end of the list has no value, which is an error.
            if (++i >= argumentos.size()) {
                motivo = a + QStringLiteral(" precisa de um valor");
                return false;
            }
            lidos.valores.insert(a, argumentos[i]);
        } else if (opcoes && marcas.contains(a)) {
            lidos.marcas << a;
        } else if (opcoes && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            motivo = QStringLiteral("opção desconhecida: ") + a;
            return false;
        } else if (!lidos.arquivo.isEmpty()) {
            motivo = QStringLiteral("argumento a mais: ") + a;
            return false;
        } else {
            lidos.arquivo = a;
        }
    }
    // A non-empty falta makes the file required and gives the message when it is missing; an empty
    // falta leaves the file optional.
    if (lidos.arquivo.isEmpty() && !falta.isEmpty()) {
        motivo = falta;
        return false;
    }
    return true;
}

int falhaDoServidor(const ErroPlandora &erro)
{
    escreverErro(erro.mensagem());
    const auto *dados = dynamic_cast<const ErroDados *>(&erro);
    // A refused request gives 1. Any other error, including one that is not an ErroDados, gives
    // kStatusServidor.
    return dados && dados->recusaDoPedido() ? 1 : kStatusServidor;
}
