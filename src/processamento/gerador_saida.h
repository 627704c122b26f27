#pragma once
// How the output lines are made: delimited text for TEXT and EXCEL, one INSERT INTO
// statement per record for SQL, one line per record the mapping plan hands on.
//
// A value that holds the delimiter gets it doubled inside the delimiters ('O''Brien').
// Without a delimiter, a TEXT or EXCEL value or field name that holds the separator, a
// double quote or a line break is enclosed in double quotes with its double quotes
// doubled, so every record keeps its fields.

#include "grade/grid_dados.h"
#include "layout/configuracoes_formato.h"
#include "layout/tabela_mapeamento.h"
#include "processamento/texto_saida.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The output formats. Only TEXT, EXCEL and SQL make lines; JSON and XML show a tree.
enum class FormatoSaida {
    Texto,
    Excel,
    Sql,
    Json,
    Xml,
};

// The format's code ("TEXT", "EXCEL", "SQL", "JSON", "XML"), as the window's state,
// templates and the command line hold it.
QString CodigoFormato(FormatoSaida formato);
// The format of a code; nothing when the code names no output format.
std::optional<FormatoSaida> FormatoSaidaDoCodigo(const QString &codigo);

struct ParametrosSaida {
    QString Separador = QStringLiteral(",");
    QString Delimitador;
    ::FormatoSaida FormatoSaida = ::FormatoSaida::Texto;
    QString NomeTabela;
    bool IncluirCampos = false;
    // The number and date settings the masks use; null: the process's own (the user's locale).
    const ConfiguracoesFormato *Formatos = nullptr;
};

// The settings of parametros.Formatos, else the process's.
const ConfiguracoesFormato &FormatosDosParametros(const ParametrosSaida &parametros);

// Whether the output starts with a line of field names: IncluirCampos, except for SQL,
// whose column list already names them.
bool EscreveLinhaDeNomes(const ParametrosSaida &parametros);

// Builds one output line from the cells of one record (or of the header row, as the line
// of field names when IncluirCampos asks for it); the cells as the grid holds them, the
// quotes that enclose a cell taken off (SemAspasExternas) unless tirarAspas is false.
// Cheap to copy; reads nothing but its arguments, so threads may share one.
class MontadorLinha {
public:
    MontadorLinha(const ParametrosSaida &parametros, const TabelaMapeamento &config);
    bool geraAlgo() const; // false for formats that give no lines
    void montar(const std::vector<std::string_view> &celulas, bool linhaDeNomes, std::string &linha,
                bool tirarAspas = true) const;
    // The same line's values as the output grid's cells hold them: the value itself, with
    // no double quotes around it and no doubling inside (those are the text file's); an
    // apostrophe delimiter stays, as the line writes it. Appended to destino one after
    // another, each followed by its end in fins.
    void celulasDaGrade(const std::vector<std::string_view> &celulas, bool linhaDeNomes, std::string &destino,
                        std::vector<std::size_t> &fins) const;
    // The line appended to destino as a text file holds it (AcrescentarLinhaArquivo of
    // montar's line). A line of delimited values, with a separator and a delimiter of one
    // ASCII character each, in UTF-8 or Windows-1252, is written into linha in one pass,
    // encoded on the way; any other is built there first. False when a character does not
    // fit the code page.
    bool acrescentarAoArquivo(const std::vector<std::string_view> &celulas, bool linhaDeNomes, bool utf8,
                              const CodificadorAnsi &codificador, std::string &destino, std::string &linha) const;

private:
    bool ehLinhaDeNomes(bool linhaDeNomes) const;
    struct Dados;
    std::shared_ptr<const Dados> dados_;
};

// Receives each line, in UTF-8, without a line break.
using ReceptorLinha = std::function<void(std::string_view linha)>;


// The value a mapping row shows in a sample: "Saída" when "Formatação" is not empty,
// else "Entrada".
QString ValorAmostra(const TabelaMapeamento &config, int linha);

// The texts of the output tree's children, one per mapping row: the desired name, ": "
// and the sample value between delimiters.
QStringList TextosArvoreSaida(const QString &Delimitador, const TabelaMapeamento &GridConfig);
