#pragma once
// The columns of the stored template table, shared by the server (which enforces the sizes)
// and the client (which names and lists them). Names are the wire names, upper case.

#include <QString>
#include <span>

enum class TipoColuna {
    Chave,
    Inteiro,
    Texto,
    Memo,
    Momento // seconds since 1970, UTC
};

struct ColunaTemplate {
    const char *nome; // wire name, e.g. "NOME"
    TipoColuna tipo;
    int tamanho;        // largest text length in UTF-16 units; 0: no limit
    const char *rotulo; // display label
    bool naLista;       // shown in the template list
    bool doServidor = false; // kept by the server (owner, times): read, never written
};

std::span<const ColunaTemplate> ColunasTemplate();
// The column of that wire name (exact, upper case), or null.
const ColunaTemplate *ColunaTemplatePorNome(const QString &nome);

// The names that the table client sends and the server checks.
inline constexpr const char *kPoolerDados = "TServerMethodDM.RESTDWPoolerDB1";
inline constexpr const char *kConsultaTemplates = "select * from template";
inline constexpr const char *kTabelaTemplates = "template";
inline constexpr const char *kChaveTemplates = "ID";
