// Delimited text converted a window at a time, with small windows of made-up sizes, must
// give what the whole text in the grid gives: the same bytes, records and notices, or the
// same refusal. The first byte chooses the window and the output; the rest is the text.
#include "entrada/texto_delimitado.h"
#include "layout/config_dados_saida.h"
#include "nucleo/erro.h"
#include "processamento/conversao_direta.h"
#include "processamento/geracao_plano.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

struct Saida {
    QByteArray bytes;
    DesfechoGravacao desfecho = DesfechoGravacao::Gravada;
    std::size_t registros = 0;
    QStringList avisos;
    QString erro;
};

template <typename Escrever>
Saida gravar(Escrever &&escrever)
{
    Saida saida;
    QBuffer buffer(&saida.bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        escrever(buffer, saida);
    } catch (const ErroPlandora &erro) {
        saida.erro = erro.mensagem();
        saida.bytes.clear(); // (what a failed run wrote is thrown away)
    }
    return saida;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 2)
        return 0;
    const std::size_t janela = 1 + dados[0] % 32;
    const FormatoSaida formato = (dados[0] & 0x40) ? FormatoSaida::Sql : FormatoSaida::Texto;
    const std::string_view texto(reinterpret_cast<const char *>(dados) + 1, tamanho - 1);

    GridDados grade;
    TabelaMapeamento config;
    QStringList avisosDaGrade;
    try {
        avisosDaGrade = CarregarTextoDelimitadoDeTexto(grade, texto);
        MontarConfigDadosSaida(config, &grade);
    } catch (const ErroPlandora &) {
        return 0; // refused by the grid: the run goes no further either
    }
    if (config.rowCount() == 0 || !ConversaoDiretaPossivel(config))
        return 0;
    const ParametrosSaida parametros{";", "'", formato, "t", (dados[0] & 0x80) != 0};
    const bool utf8 = (dados[0] & 0x20) != 0;
    const Saida esperada = gravar([&](QIODevice &destino, Saida &s) {
        const PlanoMapeamento plano(NomesDaGrade(grade), config);
        s.desfecho = GravarLinhasDoPlano(parametros, config, {grade, plano, false}, destino, utf8);
        s.registros = std::size_t(std::max(0, grade.rowCount() - 2));
        s.avisos = avisosDaGrade;
    });
    const FonteTexto fonte = FonteTexto::DoTexto(texto);
    for (const std::size_t tamanhoJanela : {janela, texto.size() + 1}) {
        const Saida obtida = gravar([&](QIODevice &destino, Saida &s) {
            const ResultadoConversao r = ConverterTextoDireto(fonte, config, parametros, destino, {false, utf8, tamanhoJanela});
            s.desfecho = r.desfecho;
            s.registros = r.registros;
            s.avisos = r.avisos;
        });
        // (A run stopped by a character out of the code page goes again as UTF-8: what it
        // wrote and counted so far is thrown away.)
        const bool inteira = esperada.erro.isEmpty() && esperada.desfecho == DesfechoGravacao::Gravada;
        if (obtida.erro != esperada.erro || obtida.desfecho != esperada.desfecho
            || (inteira && (obtida.bytes != esperada.bytes || obtida.registros != esperada.registros
                            || obtida.avisos != esperada.avisos)))
            std::abort();
    }
    return 0;
}
