/*
 * Wraps one call to the user service. A wait cursor is held for the length of the call, and an
 * ErroServico becomes a single error dialog and an empty result.
 */
#include "app/chamada_usuario.h"

#include "servicos/servico_usuario.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Sets the application's override cursor on construction and restores it on destruction, so it is
// undone whether the call returns or throws.
class CursorOcupado {
public:
    CursorOcupado() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CursorOcupado() { QGuiApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado &) = delete;
    CursorOcupado &operator=(const CursorOcupado &) = delete;
};

} // namespace

std::optional<QString> EnviarAoServicoUsuario(const QString &dadosEnviados, Dialogos &dialogos,
                                              const QString &introducao)
{
    QString falha;
    {
        CursorOcupado ocupado;
        try {
            return ObterServicoUsuario()->getUser(dadosEnviados);
        } catch (const ErroServico &erro) {
            falha = erro.mensagem();
        }
    } // the cursor is back before the message shows
    dialogos.erro(introducao + falha);
    return std::nullopt;
}
