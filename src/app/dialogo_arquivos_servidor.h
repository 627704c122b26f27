#pragma once
// "Arquivos no Servidor": the files the server keeps for the user, in a table that sorts
// by name, size or date, from which any of them is downloaded into the documents folder.
// The download runs on a worker of the dialog's own, under a bar at its foot with
// "Cancelar" (Escape does the same); a cancelled or failed download keeps no file.

#include "app/dialogos.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class TrabalhoJanela;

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
    explicit DialogoArquivosServidor(Dialogos &dialogos, QWidget *parent = nullptr);

    // Asks the server for the list; a failure is shown and gives false.
    bool carregar();
    int quantidade() const;

    QTableView *Tabela;
    QPushButton *BotaoBaixar, *BotaoFechar;

    // Downloads the file of the selected row into the documents folder, on the worker.
    void BaixarClick();
    // The download under way, if any (its bar and "Cancelar" are in the dialog's foot).
    TrabalhoJanela &trabalho() { return *trabalho_; }
    QStatusBar *barra() const { return barra_; }

    // Closing the dialog stops a download under way first; nothing of it is kept.
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void baixar(const QString &nome, const QString &destino);

    Dialogos &dialogos_;
    QStandardItemModel *modelo_;
    QStatusBar *barra_;
    TrabalhoJanela *trabalho_;
};
