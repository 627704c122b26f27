#pragma once
// What the server's stores share: one connection per thread to SQLite (one file in the data
// folder) or PostgreSQL, opened on first use and opened again after a failure; transactions;
// the schema brought up to date under a lock when serving. The same SQL runs on both
// databases, always with bound values.

#include "nucleo/erro.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSqlError;
class QSqlQuery;

class ErroArmazem : public ErroPlandora {
public:
    explicit ErroArmazem(const QString &mensagem) : ErroPlandora(CodigoErro::Armazem, mensagem) {}
};

// Creates a folder that only its owner can read (it holds digests and activation links);
// an existing folder is left as it is.
bool CriarPastaPrivada(const QString &pasta);

// How the store is opened: to serve (creating it and bringing its schema up to date), or
// only to look at it (nothing created, nothing written).
enum class Abertura {
    Servir,
    Verificar
};

class ConexaoArmazem {
public:
    // `banco` empty: SQLite file in `pastaDados`; else a postgresql://user:pass@host:port/db URL.
    // Opens a first connection and, to serve, brings the schema up to date; throws ErroArmazem.
    ConexaoArmazem(const QString &pastaDados, const QString &banco, Abertura abertura);
    ~ConexaoArmazem();
    ConexaoArmazem(const ConexaoArmazem &) = delete;
    ConexaoArmazem &operator=(const ConexaoArmazem &) = delete;

    QString descricao() const; // where the data lives, for the start-up line
    static int versaoAtual();  // schema version this program works with
    int versaoEsquema();       // version of the store's schema; 0 for an empty store
    bool sqlite() const;
    // Whether the store answers a trivial query now (for the health check); never throws.
    bool responde();

    // This thread's connection, open.
    QSqlDatabase conexao();

    // Runs corpo(db) in a transaction and gives back what it returns; rolls back on any failure.
    template <typename F>
    auto transacao(F corpo)
    {
        using Resultado = decltype(corpo(std::declval<QSqlDatabase &>()));
        std::optional<Resultado> resultado;
        emTransacao([&](QSqlDatabase &db) { resultado.emplace(corpo(db)); });
        return std::move(*resultado);
    }

    // corpo runs in one transaction on this thread's connection; a throw rolls it back.
    void emTransacao(const std::function<void(QSqlDatabase &)> &corpo);

private:

    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace banco {
// A failed statement closes the connection (the next use of the thread opens a fresh one)
// and throws: ErroEscrita for a full disk, ErroArmazem for anything else.
[[noreturn]] void falhar(QSqlDatabase &db, const QSqlError &erro);
QSqlQuery executar(QSqlDatabase &db, const QString &sql, const QVariantList &valores = {});
} // namespace banco
