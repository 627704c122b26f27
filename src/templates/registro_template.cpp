/*
 * Copies templates between the window's options, TTemplateVO records and the current row of
 * ClienteTabelaTemplate, addressing columns by wire name. LerTemplateDaLinha reads every column
 * but CRIADO_EM. GravarTemplateNaLinha writes every column but ID and the server's own, so the
 * client must already be inserting or editing.
 */
#include "templates/registro_template.h"

#include "servicos/biblioteca.h"
#include "templates/texto_grade.h"

namespace {

ItemGuardado itemGuardado(const TTemplateVO &registro, const QString &valor, int itens, const QString &oque,
                          bool negativoPadrao)
{
    bool ok = false;
    ItemGuardado item;
    // Base-10 parsing accepts only a whole decimal number: "2" gives 2, while "" or "2a" leave ok
    // false.
    item.indice = valor.toInt(&ok, 10);
    // With negativoPadrao, -1 becomes item 0 before the range check; without it any negative is
    // refused. With itens 4, "3" passes and "4" is refused, naming items 0 to 3.
    if (ok && negativoPadrao && item.indice < 0)
        item.indice = 0;
    if (!ok || item.indice < 0 || item.indice >= itens)
        item.recusa = QStringLiteral("O template \"%1\" não pode ser aberto: o %2 guardado (\"%3\") não é o número "
                                     "de um item da lista (de 0 a %4).")
                          .arg(registro.Nome, oque, valor.left(50))
                          .arg(itens - 1);
    return item;
}

} // namespace

void PreencherTemplate(TTemplateVO &registro, const OpcoesTemplate &opcoes, const TabelaMapeamento &tabela)
{
    // The user id is set to 1, and its MD5 is taken from the text "1".
    registro.IdUsuario = 1;
    registro.Md5IdUsuario = GerarMD5(QString::number(registro.IdUsuario));
    registro.FormatoSaida = opcoes.formatoSaida;
    registro.NomeTabela = opcoes.nomeTabela;
    // The root name takes the same table name.
    registro.NomeNoRaiz = opcoes.nomeTabela;
    registro.Separador = QString::number(opcoes.itemSeparador);
    registro.Delimitador = QString::number(opcoes.itemDelimitador);
    registro.InserirCampos = opcoes.incluirCampos ? QStringLiteral("S") : QStringLiteral("N");
    registro.Configuracoes = EscreverTextoGrade(tabela);
}

TTemplateVO LerTemplateDaLinha(const ClienteTabelaTemplate &t)
{
    TTemplateVO r;
    // With no current row, the record keeps its defaults, so Id 0 reads as not stored.
    if (t.linhaAtual() < 0)
        return r;
    r.Id = t.campoInteiro(QStringLiteral("ID"));
    r.IdUsuario = t.campoInteiro(QStringLiteral("ID_USUARIO"));
    r.Md5IdUsuario = t.campoTexto(QStringLiteral("MD5_ID_USUARIO"));
    r.Nome = t.campoTexto(QStringLiteral("NOME"));
    r.Md5Nome = t.campoTexto(QStringLiteral("MD5_NOME"));
    r.FormatoEntrada = t.campoTexto(QStringLiteral("FORMATO_ENTRADA"));
    r.FormatoSaida = t.campoTexto(QStringLiteral("FORMATO_SAIDA"));
    r.NomeTabela = t.campoTexto(QStringLiteral("NOME_TABELA"));
    r.NomeNoRaiz = t.campoTexto(QStringLiteral("NOME_NO_RAIZ"));
    r.Separador = t.campoTexto(QStringLiteral("SEPARADOR"));
    r.Delimitador = t.campoTexto(QStringLiteral("DELIMITADOR"));
    r.InserirCampos = t.campoTexto(QStringLiteral("INSERIR_CAMPOS"));
    r.Configuracoes = t.campoTexto(QStringLiteral("CONFIGURACOES"));
    r.Dono = t.campoTexto(QStringLiteral("DONO"));
    // A value never written gives 0.
    r.AlteradoEm = t.campo(QStringLiteral("ALTERADO_EM")).toLongLong();
    return r;
}

void GravarTemplateNaLinha(ClienteTabelaTemplate &t, const TTemplateVO &r, const QString &nome, const QString &md5Nome)
{
    t.definirCampo(QStringLiteral("ID_USUARIO"), qint64(r.IdUsuario));
    t.definirCampo(QStringLiteral("MD5_ID_USUARIO"), r.Md5IdUsuario);
    t.definirCampo(QStringLiteral("NOME"), nome);
    t.definirCampo(QStringLiteral("MD5_NOME"), md5Nome);
    t.definirCampo(QStringLiteral("FORMATO_ENTRADA"), r.FormatoEntrada);
    t.definirCampo(QStringLiteral("FORMATO_SAIDA"), r.FormatoSaida);
    t.definirCampo(QStringLiteral("NOME_TABELA"), r.NomeTabela);
    t.definirCampo(QStringLiteral("NOME_NO_RAIZ"), r.NomeNoRaiz);
    t.definirCampo(QStringLiteral("SEPARADOR"), r.Separador);
    t.definirCampo(QStringLiteral("DELIMITADOR"), r.Delimitador);
    t.definirCampo(QStringLiteral("INSERIR_CAMPOS"), r.InserirCampos);
    t.definirCampo(QStringLiteral("CONFIGURACOES"), r.Configuracoes);
}

ItemGuardado ItemSeparador(const TTemplateVO &registro, int itens, bool negativoPadrao)
{
    // Both helpers share itemGuardado; only the stored text and the word used in the refusal
    // differ.
    return itemGuardado(registro, registro.Separador, itens, QStringLiteral("separador"), negativoPadrao);
}

ItemGuardado ItemDelimitador(const TTemplateVO &registro, int itens, bool negativoPadrao)
{
    return itemGuardado(registro, registro.Delimitador, itens, QStringLiteral("delimitador"), negativoPadrao);
}
