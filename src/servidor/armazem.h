#pragma once
// The server's store: an account store, a template store and a file store over one
// connection (per thread) to SQLite or PostgreSQL. Code that needs one part takes that part;
// an Armazem is all three.

#include "servidor/armazem_arquivos.h"
#include "servidor/armazem_contas.h"
#include "servidor/armazem_templates.h"
#include "servidor/conexao_armazem.h"

#include <functional>
#include <memory>

// Holds the connection, so that it is made before the stores that share it.
class DonoDaConexao {
protected:
    DonoDaConexao(const QString &pastaDados, const QString &banco, Abertura abertura)
        : conexao_(std::make_unique<ConexaoArmazem>(pastaDados, banco, abertura))
    {
    }
    std::unique_ptr<ConexaoArmazem> conexao_;
};

class Armazem : private DonoDaConexao, public ArmazemContas, public ArmazemTemplates, public ArmazemArquivos {
public:
    // `banco` empty: SQLite file in `pastaDados`; else a postgresql://user:pass@host:port/db URL.
    // Opens a first connection and, to serve, brings the schema up to date; throws ErroArmazem.
    Armazem(const QString &pastaDados, const QString &banco, Abertura abertura = Abertura::Servir)
        : DonoDaConexao(pastaDados, banco, abertura), ArmazemContas(*conexao_), ArmazemTemplates(*conexao_),
          ArmazemArquivos(*conexao_)
    {
    }
    Armazem(const Armazem &) = delete;
    Armazem &operator=(const Armazem &) = delete;

    QString descricao() const { return conexao_->descricao(); }        // where the data lives, for the start-up line
    static int versaoAtual() { return ConexaoArmazem::versaoAtual(); } // schema version this program works with
    int versaoEsquema() { return conexao_->versaoEsquema(); } // version of the store's schema; 0 for an empty store
    bool responde() { return conexao_->responde(); } // for the health check; never throws
    // For the stores kept beside this one (the web page's).
    void emTransacao(const std::function<void(QSqlDatabase &)> &corpo) { conexao_->emTransacao(corpo); }
};
