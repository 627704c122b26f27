#pragma once
#include "nucleo/erro.h"

// A call to a remote service failed; mensagem() is the text to show the user, as is.
class ErroServico : public ErroPlandora {
public:
    explicit ErroServico(const QString &mensagem) : ErroPlandora(CodigoErro::Servico, mensagem) {}
};
