/*
 * Gives the main window's controls the names and descriptions read by assistive technology, in
 * Portuguese. DescreverControles runs over three groups in turn, and it needs a window whose
 * members already exist. The toolbar commands get a tooltip, and their buttons, when one of the
 * two toolbars shows them, get a name and a description. A fixed list of widgets gets texts
 * through descrever. The five buttons of the input and output format bars get texts through
 * descreverBarra, each built from a pattern with %1.
 */
#include "app/acessibilidade.h"

#include "app/barra_formatos.h"
#include "app/janela_principal.h"
#include "app/visor_texto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// One entry for descrever: a widget that is only pointed to, never owned, and two UTF-8 literals
// for its accessible name and description.
struct Descricao {
    QWidget *controle;
    const char *nome;
    const char *descricao;
};

// Entries whose widget is null are skipped, so one absent control does not stop the rest of the
// list from being described.
void descrever(const QList<Descricao> &descricoes)
{
    for (const Descricao &d : descricoes) {
        if (!d.controle)
            continue;
        d.controle->setAccessibleName(QString::fromUtf8(d.nome));
        d.controle->setAccessibleDescription(QString::fromUtf8(d.descricao));
    }
}

// The five buttons of a format bar, in the words of the panel they belong to.
void descreverBarra(BarraFormatos *barra, const char *acao)
{
    // The bar and each of its five buttons must exist, because every pointer here is used without
    // a check.
    const QList<QPair<QPushButton *, const char *>> botoes{{barra->botaoText(), "Texto delimitado"},
                                                          {barra->botaoJson(), "JSON"},
                                                          {barra->botaoXml(), "XML"},
                                                          {barra->botaoExcel(), "Excel"},
                                                          {barra->botaoSql(), "SQL"}};
    for (const auto &[botao, formato] : botoes) {
        botao->setAccessibleName(QString::fromUtf8(formato));
        // The pattern's %1 is replaced by the format name, so "Escolhe %1 como formato de saída."
        // with "JSON" gives "Escolhe JSON como formato de saída.".
        botao->setAccessibleDescription(QString::fromUtf8(acao).arg(QString::fromUtf8(formato)));
    }
}

} // namespace

void DescreverControles(TFPrincipal &j)
{
    // The toolbar's buttons are named by their commands; what each does is told here.
    const QList<QPair<QAction *, const char *>> comandos{
        {j.BotaoAbrirTemplate, "Escolhe um template guardado no servidor e o aplica à janela."},
        {j.BotaoSalvarTemplate, "Guarda no servidor os formatos, as opções e a tabela de mapeamento com um nome."},
        {j.BotaoFecharTemplate, "Deixa de lado o template aberto e volta ao trabalho local."},
        {j.BotaoProcessarArquivo, "Processa a entrada com as opções do template aberto."},
        {j.TMSFNCToolBarButton1, "Lista os arquivos guardados no servidor e baixa o escolhido."},
        {j.TMSFNCToolBarButton2, "Grava o último resultado do servidor como retorno.csv e o mostra na saída."},
        {j.TMSFNCToolBarButton3, "Envia um arquivo ao servidor para ser processado com o template aberto."},
        {j.BotaoProcessarArquivoGratis, "Aplica a tabela de mapeamento a todos os registros (Ctrl+P)."},
        {j.BotaoSalvarArquivoGratis, "Grava a saída na pasta de documentos (Ctrl+S)."},
        {j.BotaoSalvarXlsx, "Grava a saída do Excel como uma nova pasta .xlsx na pasta de documentos."},
        {j.BotaoSalvarComo, "Grava a saída num arquivo e numa pasta escolhidos (Ctrl+Shift+S)."}};
    // The tooltip is set on the action itself. Its button is looked up first in TMSFNCToolBar1 and
    // then in BarraTemplates, because widgetForAction returns null for an action that is not in
    // that toolbar.
    for (const auto &[acao, descricao] : comandos) {
        acao->setToolTip(QString::fromUtf8(descricao));
        QWidget *botao = j.TMSFNCToolBar1->widgetForAction(acao);
        if (!botao)
            botao = j.BarraTemplates->widgetForAction(acao);
        if (botao) {
            // The accessible name repeats the action's own text, so the button is announced by the
            // same words shown on it.
            botao->setAccessibleName(acao->text());
            botao->setAccessibleDescription(QString::fromUtf8(descricao));
        }
    }
    // Fixed texts for the memos, viewers, grids, trees and option controls. The input and output
    // each have two text widgets with the same name, differing only in the description.
    descrever({
        {j.TMSFMXMemoTextoEntrada, "Texto do arquivo de entrada", "O conteúdo do arquivo aberto, como está no disco."},
        {j.VisorTextoEntrada, "Texto do arquivo de entrada", "O conteúdo do arquivo aberto, somente para leitura."},
        {j.TMSFNCSpreadGridEntrada, "Dados de entrada",
         "Os registros do arquivo: os nomes dos campos na primeira linha, um registro por linha."},
        {j.FMXJsonTreeViewEntrada, "Árvore do JSON", "O documento JSON aberto, um nível por vez."},
        {j.TreeViewXMLEntrada, "Árvore do XML", "Os elementos do documento XML aberto."},
        {j.ComboBoxCodificacao, "Codificação",
         "A codificação com que os próximos arquivos de texto são lidos (Alt+D)."},
        {j.ButtonInsertRow, "Inserir Linha", "Acrescenta no topo da tabela um campo novo, [NOVO], com valor constante."},
        {j.ButtonDeleteRow, "Excluir Linha", "Tira da saída o campo da linha selecionada (tecla Delete)."},
        {j.GridConfigDadosSaida, "Tabela de mapeamento",
         "Um campo da saída por linha: campo original, nome desejado, amostra, formatação e saída formatada."},
        {j.CheckBoxIncluirCampos, "Incluir Campos", "A primeira linha da saída traz os nomes dos campos."},
        {j.EditNomeTabela, "Nome da Tabela", "A tabela dos comandos INSERT INTO da saída SQL."},
        {j.ComboBoxSeparador, "Separador", "O caractere entre os valores da saída."},
        {j.ComboBoxDelimitador, "Delimitador", "As aspas em volta de cada valor da saída."},
        {j.CheckBoxSemCabecalho, "Entrada Sem Cabeçalho", "A primeira linha da entrada já é um registro."},
        {j.TMSFMXMemoTextoSaida, "Texto de saída", "A saída gerada pelo processamento."},
        {j.VisorTextoSaida, "Texto de saída", "A saída gerada pelo processamento, somente para leitura."},
        {j.TMSFNCSpreadGridSaida, "Dados de saída", "A saída do Excel, uma célula por valor."},
        {j.TreeViewSaida, "Árvore de saída", "A saída em árvore de um template JSON ou XML."},
        {j.CheckBoxExibirPanelEntrada, "Exibir Panel de Entrada", "Mostra ou esconde o painel de entrada."},
        {j.CheckBoxExibirPanelSaida, "Exibir Panel de Saída", "Mostra ou esconde o painel de saída."},
    });
    // Input buttons are described as opening a file, while the output buttons in the next call are
    // described as choosing a format.
    descreverBarra(j.PanelBotoesEntrada, "Abre um arquivo de entrada no formato %1.");
    descreverBarra(j.PanelBotoesSaida, "Escolhe %1 como formato de saída.");
}
