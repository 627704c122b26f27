#pragma once
// The command line's way to nested XML and JSON: --registro CAMINHO, --levar CAMINHO,...
// and --nome-do-arquivo, and the several files (or folders) that converter then takes.

#include "entrada/registros_aninhados.h"
#include "lote/lote_comum.h"

#include <QString>
#include <QStringList>
#include <optional>

// The options that name a value, and the flag, of the nested reading.
const QStringList &OpcoesAninhadasComValor();
const QString &MarcaNomeDoArquivo();

// The nested reading the arguments ask for (inactive without --registro).
RegistrosAninhados RegistrosDosArgumentos(const ArgumentosLidos &lidos);

// Takes out of argumentos every file name after the first (a command reads one file; with
// --registro, converter reads them all). opcoesComValor tells which options are followed
// by a value.
QStringList TirarArquivosSeguintes(QStringList &argumentos, const QStringList &opcoesComValor);

// The files to read: each name given, or, for a folder, its files of the format (.xml or
// .json, without --formato the kind of the first such file) in name order. On a mistake
// sets erro and returns false.
bool ArquivosDeEntrada(const QStringList &nomes, std::optional<FormatoEntrada> &formato, QStringList &arquivos,
                       QString &erro);
