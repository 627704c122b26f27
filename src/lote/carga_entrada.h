#pragma once
// Loading the input file of a command as the input button of its format does.

#include "grade/grid_dados.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// "-" as the input file is standard input: read whole into a temporary file (kept until
// the program ends) whose name then replaces arquivo, so that every reader, the workbook's
// too, reads it as any file. Other names stay. On a read error says so and returns false.
bool ResolverEntradaPadrao(QString &arquivo);

// Checks a --formato value; false when it is no input format.
bool FormatoEntradaValido(const QString &formato);

// Fills grade from arquivo ("-": standard input); formato empty: from the extension, TEXT
// for standard input (and set to it). On an
// error writes the window's message on standard error and returns false. A notice of
// the load (records left out) goes to standard error too.
bool CarregarEntradaLote(GridDados &grade, const QString &arquivo, QString &formato,
                         const std::function<void(int porMil)> &progresso = {});

// For commands that take an input file and --formato: reads the arguments and loads the
// file into grade. Nothing when all went well (formato then holds the format used);
// otherwise the exit status, the reason already on standard error.
std::optional<int> CarregarEntradaDosArgumentos(const QStringList &argumentos, GridDados &grade, QString &formato);
