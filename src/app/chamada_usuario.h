#pragma once
// One message to the user service from a window: a busy cursor while it runs (the window
// keeps repainting, input waits), and on failure the error's text shown once.

#include "app/dialogos.h"

#include <QString>
#include <optional>

// The reply, or nothing when the call failed (its text already shown through dialogos,
// after introducao when one is given).
std::optional<QString> EnviarAoServicoUsuario(const QString &dadosEnviados, Dialogos &dialogos,
                                              const QString &introducao = {});
