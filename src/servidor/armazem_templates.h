#pragma once
// The templates part of the server's store: the template table, each row with its owner.

#include "servidor/conexao_armazem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QPair>
#include <QVariant>

// An update names a stored template that is no longer there.
class TemplateInexistente : public ErroPlandora {
public:
    explicit TemplateInexistente(const QString &mensagem) : ErroPlandora(CodigoErro::Conflito, mensagem) {}
};

// A change of a template that is not the caller's.
class TemplateAlheio : public ErroPlandora {
public:
    explicit TemplateAlheio(const QString &mensagem) : ErroPlandora(CodigoErro::Proibido, mensagem) {}
};

// A template would take a name another one has (letter case aside).
class NomeTemplateRepetido : public ErroPlandora {
public:
    NomeTemplateRepetido(const QString &mensagem, const QString &pedido)
        : ErroPlandora(CodigoErro::Conflito, mensagem), nome(pedido)
    {
    }
    QString nome; // the name asked for
};

// One pending change of the template table: an insert (id 0), an update of the row with
// that id, or its deletion. Values are keyed by the store's column names; CONFIGURACOES
// travels as UTF-8.
struct AlteracaoTemplate {
    qint64 id = 0;
    bool excluir = false;
    QList<QPair<QString, QVariant>> valores;
};

class ArmazemTemplates {
public:
    explicit ArmazemTemplates(ConexaoArmazem &banco) : banco_(banco) {}

    // Every stored template, by id; values in the order of ColunasTemplate(), a null
    // QVariant for a column never written, then the owner's e-mail (null: no owner), the
    // creation and the last change (seconds since 1970, null when not known).
    QList<QVariantList> templates();
    // The rows a request's IdTemplate names, as templates() gives them: the one of that ID
    // (only digits), else those of exactly that name, else those of that name letter case
    // aside. More than one means the name is ambiguous.
    QList<QVariantList> templatesPorIdOuNome(const QString &idOuNome);
    // All the changes of the user dono (e-mail MD5) or none; returns the id of each (the
    // new one for an insert). Only a template's owner changes or deletes it; a new name
    // must not be another template's, letter case aside.
    QList<qint64> aplicarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono, qint64 agora);
    // Operator: gives the template an owner; false when there is no such template.
    bool definirDonoTemplate(qint64 id, const QString &dono);

private:
    QList<qint64> gravarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono, qint64 agora);

    ConexaoArmazem &banco_;
};
