#pragma once
// A file of the server's events fetched on the window's worker into a local file, as the
// window's "Baixar Resultado" and the "Arquivos no Servidor" dialog both do it.

#include <QString>

class AndamentoTrabalho;

// Writes the server's file nome into destino as it arrives, telling the bytes to the bar,
// and puts it in place only once all of it came: a failure or a stop leaves an older file
// as it was and no half file beside it. Throws ErroDados (the transfer), ErroGravacao (the
// disk), or ExecucaoInterrompida when the user stopped it.
void BaixarNoTrabalho(AndamentoTrabalho &andamento, const QString &nome, const QString &destino);
