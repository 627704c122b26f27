#pragma once
// The template dialog: in save mode it names the template and writes it to the template
// table; in open mode it lists the stored templates and hands the chosen one back. Made
// for one use, shown modally, read by its opener, then destroyed.

#include "app/dialogos.h"
#include "templates/template_vo.h"

#include <QDialog>

class ClienteTabelaTemplate;
class ModeloListaTemplates;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;
class QTableView;

class TFTemplate : public QDialog {
    Q_OBJECT
public:
    TFTemplate(Dialogos &dialogos, ClienteTabelaTemplate &tabela, QWidget *principal);

    TTemplateVO ObjetoTemplate;
    // "Salvar", "Abrir", "Cancelar", "Fechar"; empty when closed otherwise.
    QString BotaoPressionado;

    QPushButton *BotaoSalvar, *BotaoAbrir, *BotaoCancelar, *BotaoFechar;
    // Open mode: the selected template deleted (after a question) or renamed to EditNovoNome.
    QPushButton *BotaoExcluir, *BotaoRenomear;
    QLineEdit *EditNovoNome;
    QStackedWidget *paginas;
    QWidget *TabItem1, *TabItem2;
    QLineEdit *EditIDUsuario, *EditNomeTemplate, *EditIDTemplate;
    QTableView *TMSFNCGridTemplate;

    // What the opener does before showing the dialog.
    void prepararSalvar(const TTemplateVO &registro);
    // Refreshes (or opens) the table client; a failure is shown and gives false.
    bool prepararAbrir();

    // Where the dialog's panel goes over a main window of that geometry.
    static QRect areaSobre(const QRect &principal);
    void FormActivate();
    void EditNomeTemplateTyping();
    void BotaoSalvarClick();
    void SalvarTemplate(Resposta AResult);
    void BotaoAbrirClick();
    void BotaoExcluirClick();
    void ExcluirTemplate(Resposta AResult);
    void BotaoRenomearClick();
    void BotaoCancelarClick();
    void BotaoFecharClick();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    bool event(QEvent *evento) override;

private:
    QWidget *montarPaginaSalvar();
    QWidget *montarPaginaAbrir();
    void seguirAtualNaLista();

    Dialogos &dialogos_;
    ClienteTabelaTemplate &tabela_;
    ModeloListaTemplates *modelo_;
    QSortFilterProxyModel *ordem_; // the list as the user sorted it
};
