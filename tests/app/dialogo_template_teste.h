#pragma once
// The template dialog driven as a user would: found once it shows modally, a row chosen
// by its name.
#include "app/dialogo_template.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

inline TFTemplate *dialogoAberto()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TFTemplate *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Runs acao on the template dialog once it is shown modally, then closes it if acao left
// it open (so a failed check cannot leave the test waiting).
inline void noDialogo(std::function<void(TFTemplate *)> acao, int tentativas = 500)
{
    QTimer::singleShot(10, [acao, tentativas] {
        TFTemplate *d = dialogoAberto();
        if (!d) {
            if (tentativas > 0)
                noDialogo(acao, tentativas - 1);
            return;
        }
        acao(d);
        if (d->isVisible())
            d->reject();
    });
}

// The row of the dialog's list whose name is nome.
inline void selecionar(TFTemplate *d, const QString &nome)
{
    QAbstractItemModel *m = d->TMSFNCGridTemplate->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 1).data().toString() == nome) {
            d->TMSFNCGridTemplate->setCurrentIndex(m->index(r, 0));
            return;
        }
    QFAIL(qPrintable("sem o template " + nome));
}
