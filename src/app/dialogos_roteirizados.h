#pragma once
// Dialogs for tests and benchmarks: records every text shown and answers from a script.
#include "app/dialogos.h"

#include <QQueue>
#include <QStringList>

class DialogosRoteirizados : public Dialogos {
public:
    QStringList avisos, erros, perguntas;
    QQueue<QString> arquivos;   // the next file choices; an empty text is a cancel
    QQueue<Resposta> respostas; // the next answers to questions
    QStringList filtrosPedidos; // the file types each file choice offered
    QStringList propostos;      // the paths each choice of where to save offered

    void aviso(const QString &texto) override { avisos << texto; }
    void erro(const QString &texto) override { erros << texto; }
    void perguntar(const QString &texto, const std::function<void(Resposta AResult)> &continuacao) override
    {
        perguntas << texto;
        const Resposta r = respostas.isEmpty() ? Resposta::Nao : respostas.dequeue();
        if (continuacao)
            continuacao(r);
    }
    QString escolherArquivo(const QString &, const QString &filtro) override
    {
        filtrosPedidos << filtro;
        return arquivos.isEmpty() ? QString() : arquivos.dequeue();
    }
    QString escolherArquivoParaSalvar(const QString &, const QString &proposto) override
    {
        propostos << proposto;
        return arquivos.isEmpty() ? QString() : arquivos.dequeue();
    }
};
