#pragma once
// Moving a template between the window's settings, the record and a row of the table.

#include "templates/cliente_template.h"
#include "layout/tabela_mapeamento.h"
#include "templates/template_vo.h"

// What the window's settings put into a record for saving (the name comes from the dialog;
// Id and FormatoEntrada are left to the caller).
struct OpcoesTemplate {
    QString formatoSaida;
    QString nomeTabela; // also the root name of the tree formats
    int itemSeparador = 0;
    int itemDelimitador = 0;
    bool incluirCampos = false;
};
void PreencherTemplate(TTemplateVO &registro, const OpcoesTemplate &opcoes, const TabelaMapeamento &tabela);

// The current row of the table as a new record.
TTemplateVO LerTemplateDaLinha(const ClienteTabelaTemplate &tabela);
// Writes every column but ID into the row being inserted or edited.
void GravarTemplateNaLinha(ClienteTabelaTemplate &tabela, const TTemplateVO &registro, const QString &nome,
                           const QString &md5Nome);

// The stored separator or delimiter item, or a Portuguese refusal naming the template and
// the value when it is not a whole number or indexes no item (itens: items of the list).
struct ItemGuardado {
    int indice = 0;
    QString recusa; // non-empty: refused
};
// negativoPadrao: a negative number (-1: no choice) is taken as item 0, the default, as
// processing with a template does.
ItemGuardado ItemSeparador(const TTemplateVO &registro, int itens, bool negativoPadrao = false);
ItemGuardado ItemDelimitador(const TTemplateVO &registro, int itens, bool negativoPadrao = false);
