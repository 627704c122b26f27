#pragma once
// The working state every command of the main window shares: one per process, empty,
// false or zero at start.

#include <QString>

namespace EstadoTrabalho {
extern QString FormatoArquivoEntrada; // format code of the loaded input; empty: none
extern QString FormatoArquivoSaida;   // format code of the chosen output; empty: none
extern QString CaminhoArquivoEntrada; // full path of the loaded input file
extern bool ConfigMontada;            // the mapping table was built for this input
extern int LinhaSelecionadaConfig;    // row last selected in the mapping grid; 0: none
} // namespace EstadoTrabalho
