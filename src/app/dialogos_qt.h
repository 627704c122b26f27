/*
 * Declares the Qt implementation of Dialogos. janela_ is held through QPointer, so a destroyed
 * window becomes a null parent for later boxes, not a dangling one. ultimaPasta_ carries the
 * folder from one open-file choice to the next.
 */
#pragma once
#include "app/dialogos.h"

#include <QPointer>
#include <QWidget>

class DialogosQt : public Dialogos {
public:
    explicit DialogosQt(QWidget *janela) : janela_(janela) {}
    void aviso(const QString &texto) override;
    void erro(const QString &texto) override;
    void perguntar(const QString &texto, const std::function<void(Resposta AResult)> &continuacao) override;
    QString escolherArquivo(const QString &titulo, const QString &filtro) override;
    QString escolherArquivoParaSalvar(const QString &titulo, const QString &proposto) override;

private:
    QPointer<QWidget> janela_;
    QString ultimaPasta_;
};
