#pragma once
// Every modal interaction of the program goes through here: notices, error boxes,
// Yes/No questions answered through a continuation, and the choice of a file. The
// program uses DialogosQt; tests install a scripted implementation.

#include <QString>
#include <functional>

enum class Resposta {
    Sim,
    Nao
};

class Dialogos {
public:
    virtual ~Dialogos() = default;
    // A plain message with one OK button.
    virtual void aviso(const QString &texto) = 0;
    // An error message with one OK button.
    virtual void erro(const QString &texto) = 0;
    // A Yes/No question; continuacao receives the answer (AResult) once the user chose.
    virtual void perguntar(const QString &texto, const std::function<void(Resposta AResult)> &continuacao) = 0;
    // The path of an existing file the user chose, or an empty text when cancelled.
    // filtro: the file types offered, as QFileDialog takes them (empty: any file).
    virtual QString escolherArquivo(const QString &titulo = {}, const QString &filtro = {}) = 0;
    // The path under which to save, proposto offered first (its folder and name), or an
    // empty text when cancelled. Replacing an existing file is the caller's question.
    virtual QString escolherArquivoParaSalvar(const QString &titulo, const QString &proposto) = 0;
};
