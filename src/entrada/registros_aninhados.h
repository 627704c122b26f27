#pragma once
// Nested XML and JSON as records: every occurrence of a chosen path (the record path)
// becomes a row, and what lies inside it becomes columns named by their path below the
// record ("prod/cProd", "@nItem", "endereco/cidade"). A child repeated inside one record
// gives numbered columns ("dup[1]/vDup", "dup[2]/vDup"); an array of plain values one
// cell, its values joined with ", ". Fields outside the record may be carried to every
// record that follows them, in a column named by their path from the root.
//
// Paths are written from the root: for XML the root element comes first
// ("NFe/infNFe/det"), for JSON the steps are member names below the document, arrays
// being passed through ("resultados"; "/" is the document itself). XML names are matched
// by their local name, so a namespace prefix never has to be typed; "@name" as the last
// step of a carried path is an attribute.
//
// The file is read once, as a stream: the memory is that of the rows, not of the tree.

#include "entrada/formato_entrada.h"
#include "entrada/texto_delimitado.h"
#include "grade/grid_dados.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct RegistrosAninhados {
    QString registro;    // empty: the flat reading of the format
    QStringList levar;   // carried paths, from the root
    bool nomeDoArquivo = false; // a first column "arquivo" with each row's file name

    bool ativo() const { return !registro.isEmpty(); }
    bool operator==(const RegistrosAninhados &) const = default;
};

// A child repeated inside one record gives at most this many numbered columns.
constexpr int kMaximoRepeticoesAninhadas = 100;
// A flattening that would give more columns than this is refused.
constexpr int kMaximoColunasAninhadas = 16384;

// The steps of a path as the user wrote it: split at "/", blanks around each step and
// empty steps dropped ("/" gives no steps).
QStringList PassosDoCaminho(const QString &caminho);

// The text of the --levar option: paths separated by commas, blanks around each dropped.
QStringList CaminhosLevados(const QString &lista);

// Fills grade with the records of every file of arquivos, in order, as one table: row 0
// and row 1 the column names ("arquivo" first when asked for, then the carried fields in
// the order given, then the record's columns in the order first seen), from row 2 one
// record per row. Only XML and JSON can be read so. Returns notices for the user (what
// was left out). Throws ErroEntrada when a file cannot be read or is not well formed, when
// the record path or a carried path occurs in no file, and when there would be more than
// kMaximoColunasAninhadas columns; grade then keeps what it held.
QStringList CarregarRegistrosAninhados(GridDados &grade, const QStringList &arquivos, FormatoEntrada formato,
                                       const RegistrosAninhados &opcoes, const FuncaoProgresso &progresso = {});

// CarregarGradeEntrada, or the nested reading above when opcoes is active.
ResultadoCarga CarregarGradeEntrada(GridDados &grade, const QString &caminho, FormatoEntrada formato,
                                    const RegistrosAninhados &opcoes, const FuncaoProgresso &progresso = {});
