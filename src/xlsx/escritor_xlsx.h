#pragma once
// Writes .xlsx workbooks whose cells are all text, exactly as given, row after row without
// holding the sheet in memory.

#include "xls/escritor_xls.h"

#include <QString>
#include <vector>

namespace xlsx {

// Largest sheet the format holds.
constexpr int kMaxLinhas = 1048576;
constexpr int kMaxColunas = 16384;

constexpr int kPorMilEmpacotando = 800;

// A new workbook at arquivo, one sheet per source, named "Planilha1", "Planilha2", ...
// It is written beside arquivo under another name and takes its place only once complete:
// an existing file is replaced, or left as it was on any error. Throws xls::ErroXls (a
// source over the limits above or a cell over xls::kMaxCaracteresCelula characters too).
// progresso, if given, is told sheet by sheet, up to kPorMilEmpacotando, and then while the
// finished sheets are packed into the file; it may throw to stop the save at any of those
// moments. A stop during the packing takes effect when the packing ends (the library cannot
// be interrupted); the call returns only once nothing of the save remains on the disk.
void gravarPastaNova(const QString &arquivo, const std::vector<const xls::FonteFolha *> &folhas,
                     const xls::ProgressoPasta &progresso = {});

} // namespace xlsx
