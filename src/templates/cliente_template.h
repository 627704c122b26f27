#pragma once
// The client of the template table: all rows fetched at once, one current row, changes
// kept in the client (insert, edit, post) until they are applied to the server together.

#include "templates/conexao_dados.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

class ClienteTabelaTemplate {
public:
    explicit ClienteTabelaTemplate(ConexaoDados conexao = ConexaoDados());

    bool ativa() const { return ativa_; }
    // Runs the query when the client is not open yet; an open one is left as it is.
    void abrir();
    // Reads every row again; the current row stays on the same template when it still
    // exists, else on the same position.
    void atualizar();

    int linhas() const { return int(linhas_.size()); }
    int linhaAtual() const { return atual_; } // -1 when there are no rows
    void irPara(int linha);
    // The stored values of a row, in the order of ColunasTemplate().
    const QVariantList &valoresDaLinha(int linha) const { return linhas_[linha].valores; }
    // Makes the row of that ID current; false when no row has it.
    bool localizar(qint64 id);

    void inserir(); // a new empty row, current, in insert state
    void editar();  // the current row, in edit state
    // The current row's value; a column never written gives 0 or an empty text.
    QVariant campo(const QString &nome) const;
    int campoInteiro(const QString &nome) const;
    QString campoTexto(const QString &nome) const;
    // Only while inserting or editing.
    void definirCampo(const QString &nome, const QVariant &valor);
    void postar(); // keeps the change in the client
    bool alteracoesPendentes() const;
    // Sends the kept changes; on success inserted rows get their new ID. On failure every
    // kept change is undone and ErroDados thrown, so a second try does not send it twice.
    void aplicarAtualizacoes();

    // Deletes the current row's template on the server at once (only its owner may); the
    // row goes once the server agreed. Throws ErroDados with the server's text.
    void excluirAtual();

    // Observers (the list's model): everything changed, or the current row moved.
    std::function<void()> aoRecarregar;
    std::function<void()> aoMoverAtual;

private:
    enum class Estado {
        Inalterada,
        Inserida,
        Alterada
    };
    struct Linha {
        QVariantList valores;
        Estado estado = Estado::Inalterada;
        QSet<int> alteradas; // columns changed since the last apply
    };
    int indiceColuna(const QString &nome) const;
    void buscar();
    void desfazerPendentes();
    void avisarRecarga();

    ConexaoDados conexao_;
    bool ativa_ = false;
    QList<Linha> linhas_;
    QList<Linha> guardadas_; // the rows as before the pending changes
    int atual_ = -1;
    enum class Modo {
        Navegando,
        Inserindo,
        Editando
    } modo_ = Modo::Navegando;
    Linha emEdicao_;
};
