#pragma once
// What the window tells of a failure of its work, chosen in one place by the error's code:
// the text the error carries, then, where the user can do something about it, what to
// check (the disk or folder for a write, the connection for the servers).

#include "nucleo/erro.h"

#include <QString>
#include <exception>

// The hint for a code; empty where the text says it all (the data's own problems, memory).
QString DicaDoCodigo(CodigoErro codigo);

// The text and the hint of falha, which may be anything a work threw.
QString TextoDaFalha(std::exception_ptr falha);
