#include "templates/colunas_template.h"

namespace {

const ColunaTemplate kColunas[] = {
    {"ID", TipoColuna::Chave, 0, "ID", false},
    {"ID_USUARIO", TipoColuna::Inteiro, 0, "Id Usuário", false},
    {"MD5_ID_USUARIO", TipoColuna::Texto, 32, "MD5 Usuário", true},
    {"NOME", TipoColuna::Texto, 200, "Nome", true},
    {"MD5_NOME", TipoColuna::Texto, 32, "MD5 Nome", true},
    {"FORMATO_ENTRADA", TipoColuna::Texto, 10, "Formato de Entrada", true},
    {"FORMATO_SAIDA", TipoColuna::Texto, 10, "Formato de Saída", true},
    {"NOME_TABELA", TipoColuna::Texto, 100, "Nome da Tabela", false},
    {"NOME_NO_RAIZ", TipoColuna::Texto, 100, "Nome do Nó Raiz", false},
    {"SEPARADOR", TipoColuna::Texto, 1, "Separador", false},
    {"DELIMITADOR", TipoColuna::Texto, 1, "Delimitador", false},
    {"CONFIGURACOES", TipoColuna::Memo, 0, "Configurações", false},
    {"INSERIR_CAMPOS", TipoColuna::Texto, 1, "Inserir Campos", false},
};

} // namespace

std::span<const ColunaTemplate> ColunasTemplate() { return kColunas; }

const ColunaTemplate *ColunaTemplatePorNome(const QString &nome)
{
    for (const ColunaTemplate &c : kColunas)
        if (nome == QLatin1String(c.nome))
            return &c;
    return nullptr;
}
