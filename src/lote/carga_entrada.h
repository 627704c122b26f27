#pragma once
// Loading the input file of a command as the input button of its format does.

#include "grid_dados.h"

#include <QString>
#include <QStringList>
#include <functional>

// Checks a --formato value; false when it is no input format.
bool FormatoEntradaValido(const QString &formato);

// Fills grade from arquivo; formato empty: from the extension (and set to it). On an
// error writes the window's message on standard error and returns false. A notice of
// the load (records left out) goes to standard error too.
bool CarregarEntradaLote(GridDados &grade, const QString &arquivo, QString &formato,
                         const std::function<void(int porMil)> &progresso = {});

// The arguments of a command that takes an input file and --formato: true with both read
// (formato empty when not given), or false with the exit status of the usage error.
bool LerArquivoDeEntrada(const QStringList &argumentos, QString &arquivo, QString &formato, int &status);
