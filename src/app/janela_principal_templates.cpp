// "Salvar Template" and "Abrir Template": the current layout stored under a name on the
// data server, and a stored one put back into the window.

#include "app/janela_principal.h"

#include "templates/cliente_template.h"
#include "app/dialogo_template.h"
#include "app/estado_trabalho.h"
#include "processamento/plano_mapeamento.h"
#include "templates/opcoes_do_template.h"
#include "templates/registro_template.h"
#include "templates/texto_registros.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

void TFPrincipal::ligarComandosTemplate()
{
    // The template commands are hidden unless asked for.
    if (qEnvironmentVariable("PLANDORA_TEMPLATES") == QLatin1String("1")) {
        for (QAction *a : {BotaoAbrirTemplate, BotaoSalvarTemplate, BotaoFecharTemplate, BotaoProcessarArquivo,
                           TMSFNCToolBarButton1, TMSFNCToolBarButton2, TMSFNCToolBarButton3})
            a->setVisible(true);
        BarraTemplates->setVisible(true);
    }
    connect(BotaoSalvarTemplate, &QAction::triggered, this, &TFPrincipal::BotaoSalvarTemplateClick);
    connect(BotaoAbrirTemplate, &QAction::triggered, this, &TFPrincipal::BotaoAbrirTemplateClick);
    connect(BotaoFecharTemplate, &QAction::triggered, this, &TFPrincipal::BotaoFecharTemplateClick);
    connect(BotaoProcessarArquivo, &QAction::triggered, this, &TFPrincipal::BotaoProcessarArquivoClick);
    connect(TMSFNCToolBarButton1, &QAction::triggered, this, &TFPrincipal::FileListClick);
    connect(TMSFNCToolBarButton2, &QAction::triggered, this, &TFPrincipal::DownloadClick);
    connect(TMSFNCToolBarButton3, &QAction::triggered, this, &TFPrincipal::UploadClick);
}

ClienteTabelaTemplate &TFPrincipal::ClientSQL_Template()
{
    if (!clienteTemplates_)
        clienteTemplates_ = std::make_shared<ClienteTabelaTemplate>();
    return *clienteTemplates_;
}

void TFPrincipal::BotaoSalvarTemplateClick()
{
    if (EstadoTrabalho::FormatoArquivoEntrada.isEmpty() || EstadoTrabalho::FormatoArquivoSaida.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Configure primeiro o template para depois salvá-lo."));
        return;
    }
    if (ObjetoTemplate && ObjetoTemplate->Id > 0)
        dialogos_.perguntar(QStringLiteral("Você deseja criar um novo template?"),
                            [this](Resposta r) { SalvarTemplate(r); });
    else
        SalvarTemplate(Resposta::Sim);
}

void TFPrincipal::SalvarTemplate(Resposta AResult)
{
    if (AResult == Resposta::Sim || !ObjetoTemplate) {
        ObjetoTemplate = TTemplateVO();
        ObjetoTemplate->FormatoEntrada = EstadoTrabalho::FormatoArquivoEntrada;
    }
    PreencherTemplate(*ObjetoTemplate,
                      {EstadoTrabalho::FormatoArquivoSaida, EditNomeTabela->text(), ComboBoxSeparador->currentIndex(),
                       ComboBoxDelimitador->currentIndex(), CheckBoxIncluirCampos->isChecked()},
                      tabelaConfig_);
    // A nested reading is kept with the mapping table, so a run by the template reads alike.
    ObjetoTemplate->Configuracoes += EscreverRegistrosNoTexto({registrosEntrada_.registro, registrosEntrada_.levar});
    TFTemplate dialogo(dialogos_, ClientSQL_Template(), this);
    dialogo.prepararSalvar(*ObjetoTemplate);
    dialogo.exec();
    // A template saved for the first time is the open one now: the next save asks whether
    // to update it, and the status bar names it.
    if (dialogo.BotaoPressionado == QLatin1String("Salvar") && dialogo.ObjetoTemplate.Id > 0) {
        ObjetoTemplate = dialogo.ObjetoTemplate;
        LabelLayoutAberto->setText(ObjetoTemplate->Nome);
    }
}

void TFPrincipal::BotaoFecharTemplateClick()
{
    if (!ObjetoTemplate) {
        dialogos_.aviso(QStringLiteral("Nenhum template está aberto."));
        return;
    }
    fecharTemplate();
}

void TFPrincipal::fecharTemplate()
{
    ObjetoTemplate.reset();
    LabelLayoutAberto->setText(QStringLiteral(" "));
    // Opening it hid the input panel: local work needs it again.
    CheckBoxExibirPanelEntrada->setChecked(true);
}

void TFPrincipal::BotaoAbrirTemplateClick()
{
    TFTemplate dialogo(dialogos_, ClientSQL_Template(), this);
    if (!dialogo.prepararAbrir())
        return;
    dialogo.exec();
    if (dialogo.BotaoPressionado != QLatin1String("Abrir"))
        return;
    if (dialogo.ObjetoTemplate.Id <= 0) {
        ObjetoTemplate = dialogo.ObjetoTemplate; // "Abrir" on an empty list: a record not stored
        return;
    }
    // A refused template changes nothing: the open one stays open, and a later save
    // writes where it did before.
    aplicarTemplate(dialogo.ObjetoTemplate);
}

void TFPrincipal::aplicarTemplate(const TTemplateVO &modelo)
{
    const OpcoesDoTemplate opcoes = LerOpcoesDoTemplate(modelo);
    if (!opcoes.recusa.isEmpty()) {
        dialogos_.erro(opcoes.recusa);
        return;
    }
    const QString formato = EstadoTrabalho::FormatoArquivoEntrada;
    const QString caminho = EstadoTrabalho::CaminhoArquivoEntrada;
    if (!templateLeRegistros(modelo, formato, caminho)) {
        abrirTemplate(modelo, opcoes, {});
        return;
    }
    iniciarTrabalho(
        QStringLiteral("Lendo os registros do template"),
        [this, modelo, opcoes, formato, caminho](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
            const TrabalhoJanela::Conclusao releitura =
                releituraDoTemplate(modelo, formato, caminho, andamento.controle().progresso);
            return [this, modelo, opcoes, releitura] { abrirTemplate(modelo, opcoes, releitura); };
        },
        [this](const QString &falha) { dialogos_.erro(falha); });
}

void TFPrincipal::abrirTemplate(const TTemplateVO &modelo, const OpcoesDoTemplate &opcoes,
                                const TrabalhoJanela::Conclusao &releitura)
{
    ObjetoTemplate = modelo;
    EstadoTrabalho::FormatoArquivoEntrada = modelo.FormatoEntrada;
    EstadoTrabalho::FormatoArquivoSaida = modelo.FormatoSaida;
    if (releitura)
        releitura();
    if (CheckBoxExibirPanelEntrada->isChecked())
        CheckBoxExibirPanelEntrada->setChecked(false); // its handler hides the panel
    else
        CheckBoxExibirPanelEntradaChange();

    const QString &formato = modelo.FormatoSaida;
    if (formato == QLatin1String("TEXT"))
        ButtonSaidaTextClick();
    else if (formato == QLatin1String("JSON"))
        ButtonSaidaJsonClick();
    else if (formato == QLatin1String("XML"))
        ButtonSaidaXmlClick();
    else if (formato == QLatin1String("EXCEL"))
        ButtonSaidaExcelClick();
    else if (formato == QLatin1String("SQL"))
        ButtonSaidaSqlClick();

    // The stored options and mapping win over what the output command set or built.
    EditNomeTabela->setText(opcoes.parametros.NomeTabela);
    ComboBoxSeparador->setCurrentIndex(opcoes.itemSeparador);
    ComboBoxDelimitador->setCurrentIndex(opcoes.itemDelimitador);
    CheckBoxIncluirCampos->setChecked(opcoes.parametros.IncluirCampos);
    definirTabelaConfig(opcoes.tabela);
    BotaoVisualizarTextoSaidaClick();
    LabelLayoutAberto->setText(modelo.Nome);
}

void TFPrincipal::manterTemplateNaCarga(const TrabalhoJanela::Conclusao &releitura)
{
    if (!ObjetoTemplate || ObjetoTemplate->Id <= 0)
        return;
    if (releitura)
        releitura();
    // The template's mapping stays when the new input has its fields: choosing an output
    // format then keeps it instead of building one from the input.
    if (tabelaConfig_.linhasMapeamento() > 0
        && ContarCamposConfigurados(NomesDaGrade(gradeEntrada_), tabelaConfig_) == tabelaConfig_.linhasMapeamento()) {
        EstadoTrabalho::ConfigMontada = true;
        return;
    }
    const QString nome = ObjetoTemplate->Nome;
    fecharTemplate();
    dialogos_.aviso(QStringLiteral("O arquivo carregado não tem os campos do template \"%1\"; o template foi fechado. "
                                   "Escolha o formato de saída para montar a tabela de mapeamento deste arquivo.")
                        .arg(nome));
}
