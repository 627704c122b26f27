#pragma once
// A failure of a processing run (the mapping table does not fit the input, a file could
// not be written); the message is shown to the user as it is.

#include "nucleo/erro.h"

class ErroProcessamento : public ErroPlandora {
public:
    explicit ErroProcessamento(const QString &mensagem) : ErroPlandora(CodigoErro::Processamento, mensagem) {}
};

// A file of the output could not be written (a full disk, a folder that refuses it): the
// machine's failure, not the input's.
class ErroGravacao : public ErroPlandora {
public:
    explicit ErroGravacao(const QString &mensagem) : ErroPlandora(CodigoErro::Gravacao, mensagem) {}
};
