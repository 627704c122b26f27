#pragma once
// The user guide, in Portuguese, kept in the program: its sections listed on the left, the
// text on the right with links between sections, and a search box over it. F1 opens it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

class JanelaAjuda : public QDialog {
    Q_OBJECT
public:
    explicit JanelaAjuda(QWidget *parent = nullptr);

    QLineEdit *Busca;
    QListWidget *Sumario;
    QTextBrowser *Texto;
    QLabel *Resultado;

    // Goes to the next place the text holds termo (from the start again past the end);
    // false when it holds it nowhere.
    bool procurar(const QString &termo);
    // The section the reading position is in, as the contents list names it.
    QString secaoAtual() const;

private:
    void montarSumario();
    void seguirSecao();
    int indiceSecao() const;
    QList<int> inicios_; // where each section of the contents list starts in the text
};
