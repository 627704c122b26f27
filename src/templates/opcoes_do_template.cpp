/*
 * Turns a stored template record into run options in one pass. The separator and delimiter indexes
 * are checked first, and a refusal from either returns early with every other field at its
 * default.
 */
#include "templates/opcoes_do_template.h"

#include "processamento/processamento_local.h"
#include "templates/registro_template.h"
#include "templates/texto_grade.h"

OpcoesDoTemplate LerOpcoesDoTemplate(const TTemplateVO &modelo)
{
    OpcoesDoTemplate o;
    // The lists hold 4 separator and 3 delimiter items: a stored "-1" reads as item 0, while "5"
    // refuses the separator.
    const ItemGuardado separador = ItemSeparador(modelo, 4, true);
    const ItemGuardado delimitador = ItemDelimitador(modelo, 3, true);
    // When both fail, the separator's refusal is the one kept.
    o.recusa = !separador.recusa.isEmpty() ? separador.recusa : delimitador.recusa;
    if (!o.recusa.isEmpty())
        return o;
    o.formatoSaida = modelo.FormatoSaida.trimmed().toUpper();
    o.itemSeparador = separador.indice;
    o.itemDelimitador = delimitador.indice;
    o.parametros.Separador = SeparadorDoItem(separador.indice);
    o.parametros.Delimitador = DelimitadorDoItem(delimitador.indice);
    // An unknown code falls back to text output, while formatoSaida keeps the stored code.
    o.parametros.FormatoSaida = FormatoSaidaDoCodigo(o.formatoSaida).value_or(FormatoSaida::Texto);
    o.parametros.NomeTabela = !modelo.NomeTabela.isEmpty() ? modelo.NomeTabela : modelo.NomeNoRaiz;
    o.parametros.IncluirCampos = modelo.InserirCampos == QLatin1String("S");
    o.nomeNoRaiz = modelo.NomeNoRaiz;
    LerTextoGrade(modelo.Configuracoes, o.tabela);
    o.registros = LerRegistrosDoTexto(modelo.Configuracoes);
    return o;
}
