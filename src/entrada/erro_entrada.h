#pragma once
#include "nucleo/erro.h"

// A failure while reading an input file; mensagem() is the text the user sees.
class ErroEntrada : public ErroPlandora {
public:
    explicit ErroEntrada(const QString &mensagem) : ErroPlandora(CodigoErro::Entrada, mensagem) {}
};
