#pragma once
// Scripts of SQL insert statements as input. The column list of the first insert gives the
// field names and every row of every insert gives one record. The rows are rewritten as
// lines of delimited text (in the script's own encoding) and the grid is filled from that
// text, read with the comma as the delimiter. String values keep their single quotes. The
// window keeps that text in the staging file "abc.csv" of the documents folder.
//
// A statement without a column list (as sqlite3, pg_dump and mysqldump write them) takes
// its names from the script's CREATE TABLE for its table, else coluna1, coluna2, …
//
// No SQL parser is involved: statements are told apart by their semicolons, by a line
// that starts a new INSERT, by quotes and comments; inside an insert, the column list and
// each row's value list are converted by fixed text rules.

#include "grade/grid_dados.h"
#include "entrada/leitura_texto.h"
#include "entrada/texto_delimitado.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

// "O arquivo que foi carregado não parece um arquivo SQL válido. ..."
QString MensagemSqlInvalido();

// Whether the text holds "insert into" (A to Z compared as a to z).
bool ContemInsertInto(std::string_view texto);

// The field names line made from the text between the parentheses of a column list:
// blanks next to the commas go, other blanks stay part of the names.
std::string ConverterColunasSql(std::string_view colunas);

// One row's value list, such as "(1, 'Ana', 'Rio')", as a line of delimited text (no line
// break of its own): numbers and NULL as written, quoted values with their single quotes;
// fields with a comma, a double quote, a blank or a line break in double quotes. barras:
// backslash escapes inside quotes (\' \" \\ \n \r \t \0), as the MySQL dialect writes them.
std::string ConverterValoresSql(std::string_view lista, bool barras = false);

// Whether a script is in the MySQL dialect: it names its first table with backquotes.
bool DialetoMysql(std::string_view script);

struct ScriptConvertido {
    std::string linhas;        // UTF-8, every line ending in CR LF
    bool temInsercoes = false; // some INSERT ... VALUES was found
    QStringList avisos;        // for the user: statements read with a quote left open
};

// The whole script converted: blank lines between statements stay (as empty rows), the
// first insert gives the names line and then its rows, every later insert its rows;
// comments and other statements give nothing. progresso is told how far it has got.
ScriptConvertido ConverterScriptSql(std::string_view script, const FuncaoProgresso &progresso = {});

struct ResultadoSql {
    bool valido = false; // false: no insert statement; the grid untouched
    TextoArquivo script; // the script's text, for the raw text area
    TextoArquivo linhas; // the records as delimited text, the grid's source
    QStringList avisos;  // for the user: nothing lost, but worth knowing
};

// Reads the script at caminho and fills grade from its records (letter labels, counts
// reset first). Throws ErroEntrada when the file cannot be read.
ResultadoSql TratarArquivoSQLEntrada(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso = {});

// Writes the records of a valid script to the staging file "abc.csv" in the documents
// folder, replacing it. Throws ErroEntrada when it cannot be written.
void GravarArquivoTrabalhoSql(const ResultadoSql &resultado);
