#pragma once
// Loading the input file of a command as the input button of its format does.

#include "entrada/formato_entrada.h"
#include "entrada/registros_aninhados.h"
#include "grade/grid_dados.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// "-" as the input file is standard input, which every reader, the workbook's too, then
// reads as any file: arquivo becomes /proc/self/fd/N. When standard input is a regular
// file read from its start (< ARQUIVO), that file; otherwise its bytes copied into a
// temporary file that has no name in any folder, so that nothing is left behind however
// the program ends. Other names stay. On a read error says so and returns false.
bool ResolverEntradaPadrao(QString &arquivo);

// How a message names the input file: "-" for standard input (already resolved or not).
QString NomeDaEntrada(const QString &arquivo);

// The format of a file given without --formato: TEXT for standard input ("-"), else the
// one its extension suggests.
FormatoEntrada FormatoDoArquivo(const QString &arquivo);

// Fills grade from arquivo ("-": standard input) as the input command of formato does, or
// by a record path when registros is active. On an error writes "plandora-lote: ARQUIVO:
// why" on standard error and returns false. A notice of the load (records left out) goes to
// standard error too.
bool CarregarEntradaLote(GridDados &grade, const QString &arquivo, FormatoEntrada formato,
                         const std::function<void(int porMil)> &progresso = {},
                         const RegistrosAninhados &registros = {});

// The records of several files by the record path of registros, as one grid; as above.
bool CarregarEntradasAninhadasLote(GridDados &grade, QStringList arquivos, FormatoEntrada formato,
                                   const RegistrosAninhados &registros,
                                   const std::function<void(int porMil)> &progresso = {});

// A command's way around the grid: given the input file (standard input already copied to
// one) and its format, the exit status when it did the work itself, nullopt when the grid
// is needed.
using AtalhoSemGrade = std::function<std::optional<int>(const QString &arquivo, FormatoEntrada formato)>;

// For commands that take an input file, --formato and the options of a record path
// (--registro, --levar): reads the arguments, loads the file
// and hands the grid and the format used to comando, unless atalho did the work. The
// command's exit status: comando's (or atalho's), or the failure's when the arguments or
// the load failed (the reason then on standard error).
int ComandoSobreEntrada(const QStringList &argumentos,
                        const std::function<int(const GridDados &grade, FormatoEntrada formato)> &comando,
                        const AtalhoSemGrade &atalho = {});
