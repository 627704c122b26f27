#pragma once
#include <QString>
#include <stdexcept>

// A failure while reading an input file; what() is the user-facing text in UTF-8.
class ErroEntrada : public std::runtime_error {
public:
    explicit ErroEntrada(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
    QString mensagem() const { return QString::fromUtf8(what()); }
};

// Runs carregar and gives back the text of what it threw: the message of any of the
// program's errors (all carry it in UTF-8), semMemoria when memory ran out; a null text
// when it went well.
template <typename Carga>
QString FalhaDaCarga(Carga &&carregar,
                     const QString &semMemoria = QStringLiteral("Memória insuficiente para carregar o arquivo."))
{
    try {
        carregar();
    } catch (const ErroEntrada &erro) {
        return erro.mensagem();
    } catch (const std::bad_alloc &) {
        return semMemoria;
    } catch (const std::exception &erro) {
        return QString::fromUtf8(erro.what());
    }
    return {};
}
