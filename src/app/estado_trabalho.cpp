/*
 * Defines the shared working state with its starting values: empty texts, false and zero.
 */
#include "app/estado_trabalho.h"

namespace EstadoTrabalho {
QString FormatoArquivoEntrada;
QString FormatoArquivoSaida;
QString CaminhoArquivoEntrada;
bool ConfigMontada = false;
int LinhaSelecionadaConfig = 0;
} // namespace EstadoTrabalho
