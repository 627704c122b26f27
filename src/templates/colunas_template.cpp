/*
 * Keeps the template table's columns in one fixed array whose order is the order of every row's
 * values on the client. ColunasTemplate hands out a view of that array, and ColunaTemplatePorNome
 * searches it by wire name.
 */
#include "templates/colunas_template.h"

namespace {

// A row's values are indexed by position in this array, so inserting or moving an entry shifts
// every column after it.
const ColunaTemplate kColunas[] = {
    {"ID", TipoColuna::Chave, 0, "ID", true, false},
    {"ID_USUARIO", TipoColuna::Inteiro, 0, "Id Usuário", false, false},
    {"MD5_ID_USUARIO", TipoColuna::Texto, 32, "MD5 Usuário", false, false},
    {"NOME", TipoColuna::Texto, 200, "Nome", true, false},
    {"MD5_NOME", TipoColuna::Texto, 32, "MD5 Nome", false, false},
    {"FORMATO_ENTRADA", TipoColuna::Texto, 10, "Formato de Entrada", false, false},
    {"FORMATO_SAIDA", TipoColuna::Texto, 10, "Formato de Saída", false, false},
    {"NOME_TABELA", TipoColuna::Texto, 100, "Nome da Tabela", false, false},
    {"NOME_NO_RAIZ", TipoColuna::Texto, 100, "Nome do Nó Raiz", false, false},
    {"SEPARADOR", TipoColuna::Texto, 1, "Separador", false, false},
    {"DELIMITADOR", TipoColuna::Texto, 1, "Delimitador", false, false},
    {"CONFIGURACOES", TipoColuna::Memo, 0, "Configurações", false, false},
    {"INSERIR_CAMPOS", TipoColuna::Texto, 1, "Inserir Campos", false, false},
    {"DONO", TipoColuna::Texto, 0, "Dono", true, true},
    {"CRIADO_EM", TipoColuna::Momento, 0, "Criado em", false, true},
    {"ALTERADO_EM", TipoColuna::Momento, 0, "Alterado em", true, true},
};

} // namespace

std::span<const ColunaTemplate> ColunasTemplate() { return kColunas; }

const ColunaTemplate *ColunaTemplatePorNome(const QString &nome)
{
    // Compares against each entry in turn, exactly and case-sensitively: "NOME" finds its column,
    // while "nome" gives null.
    for (const ColunaTemplate &c : kColunas)
        if (nome == QLatin1String(c.nome))
            return &c;
    return nullptr;
}
