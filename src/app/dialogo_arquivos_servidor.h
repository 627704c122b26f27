#pragma once
// "Arquivos no Servidor": the files the server keeps for the user, in a table that sorts
// by name, size or date, from which any of them is downloaded into the documents folder.

#include "app/dialogos.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;

// One line of the server's list: name, template, size in bytes and time (UTC).
struct ArquivoServidor {
    QString nome;
    QString idTemplate;
    qint64 tamanho = -1; // not told
    QDateTime momento;   // invalid when not told
};

// The list as the server sends it, one file a line, its fields separated by tabs.
QList<ArquivoServidor> LerListaArquivosServidor(const QString &texto);

// "1,5 MB": a size as the user reads it.
QString TamanhoLegivel(qint64 bytes);

class DialogoArquivosServidor : public QDialog {
    Q_OBJECT
public:
    // progresso: where a download shows its bytes (the main window's status bar).
    DialogoArquivosServidor(Dialogos &dialogos, QStatusBar *progresso, QWidget *parent = nullptr);

    // Asks the server for the list; a failure is shown and gives false.
    bool carregar();
    int quantidade() const;

    QTableView *Tabela;
    QPushButton *BotaoBaixar, *BotaoFechar;

    // Downloads the file of the selected row into the documents folder.
    void BaixarClick();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    Dialogos &dialogos_;
    QStatusBar *progresso_;
    QStandardItemModel *modelo_;
};
