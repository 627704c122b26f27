#pragma once
// Writes workbooks whose cells are all text, exactly as given (no conversion to numbers).

#include <QString>
#include <functional>
#include <string_view>
#include <vector>

namespace xls {

// What the writer reads one sheet from: linhas() x colunas() texts in UTF-8, from 0. The
// writer holds on to the texts it is given and reads cells again: until the save ends, a
// text given stays where it is, and a cell gives the same text each time.
class FonteFolha {
public:
    virtual ~FonteFolha() = default;
    virtual int linhas() const = 0;
    virtual int colunas() const = 0;
    virtual std::string_view textoUtf8(int linha, int coluna) const = 0;
};

// Largest sheet the format holds, and the longest text of one cell.
constexpr int kMaxLinhas = 65536;
constexpr int kMaxColunas = 256;
constexpr int kMaxCaracteresCelula = 32767;

// Told how a save goes: the sheet at work (from 1) of how many, and the whole save in
// thousandths. It may throw to stop the save: the writers then leave no file behind, and
// an existing one as it was.
using ProgressoPasta = std::function<void(int folha, int folhas, int porMil)>;

// A new workbook at arquivo, one sheet per source, named "Planilha1", "Planilha2", ...
// Replaces an existing file. Throws ErroXls; on any error (a source over the limits
// above included) nothing is written. progresso, if given, is told sheet by sheet.
void gravarPastaNova(const QString &arquivo, const std::vector<const FonteFolha *> &folhas,
                     const ProgressoPasta &progresso = {});

// Appends one sheet after the existing sheets of the workbook at arquivo, named with
// the first of "Planilha2", "Planilha3", ... not yet used; every existing sheet and
// every other stream of the file stays as it was. Returns the new sheet's name.
// Throws ErroXls; on any error the file is left unchanged.
QString acrescentarFolha(const QString &arquivo, const FonteFolha &folha);

// The same for several sheets at once, in order: either all of them are appended or,
// on any error (one sheet over the limits included), none. Returns their names.
std::vector<QString> acrescentarFolhas(const QString &arquivo, const std::vector<const FonteFolha *> &folhas,
                                       const ProgressoPasta &progresso = {});

} // namespace xls
