#pragma once
// The failure of a mask on one value; the message is shown to the user as it is.

#include "nucleo/erro.h"

class ErroFormatacao : public ErroPlandora {
public:
    explicit ErroFormatacao(const QString &mensagem) : ErroPlandora(CodigoErro::Formatacao, mensagem) {}
};
