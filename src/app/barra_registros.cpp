/*
 * Builds a label over a row of three buttons and shows the current record choice. mostrar()
 * rewrites the label and its tooltip, and enables "Levar" and "Registros simples" only while the
 * choice is active; "Usar como registro" is always enabled. preencherMenu mirrors the three
 * buttons as menu actions that click them, so the menu and the row reach the same slots.
 */
#include "app/barra_registros.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

BarraRegistros::BarraRegistros(QWidget *pai) : QWidget(pai)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(4);
    rotulo_ = new QLabel(this);
    rotulo_->setObjectName(QStringLiteral("LabelRegistros"));
    // A long path is cut at the panel's width rather than widening it; the tip shows it whole.
    rotulo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rotulo_->setTextFormat(Qt::PlainText);
    v->addWidget(rotulo_);
    auto *botoes = new QHBoxLayout;
    botoes->setSpacing(4);
    usar_ = new QPushButton(QStringLiteral("Usar como registro"), this);
    usar_->setObjectName(QStringLiteral("ButtonUsarComoRegistro"));
    usar_->setToolTip(QStringLiteral("Cada ocorrência do item escolhido na árvore vira uma linha da grade; o que "
                                     "há dentro dele, colunas."));
    levar_ = new QPushButton(QStringLiteral("Levar para cada registro"), this);
    levar_->setObjectName(QStringLiteral("ButtonLevarParaCadaRegistro"));
    levar_->setToolTip(QStringLiteral("O texto do item escolhido, fora do registro, vira uma coluna de cada "
                                      "registro que vem depois dele."));
    simples_ = new QPushButton(QStringLiteral("Registros simples"), this);
    simples_->setObjectName(QStringLiteral("ButtonRegistrosSimples"));
    simples_->setToolTip(QStringLiteral("Volta à leitura de sempre: os filhos da raiz como registros."));
    // Each button's share of the row follows its caption, so a narrow panel still shows all three.
    for (QPushButton *b : {usar_, levar_, simples_}) {
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The stretch factor is the caption's width in pixels. With the Ignored horizontal policy,
        // the row's width is shared in that ratio rather than by each button's size hint.
        botoes->addWidget(b, b->fontMetrics().horizontalAdvance(b->text()));
    }
    v->addLayout(botoes);
    // Starts from a default-constructed choice, so the label text and the enabled states are set
    // before the first real choice arrives.
    mostrar({});
}

void BarraRegistros::mostrar(const RegistrosAninhados &registros)
{
    QString texto = QStringLiteral("Registros: os da leitura simples");
    if (registros.ativo()) {
        texto = QStringLiteral("Registro: ") + registros.registro;
        if (!registros.levar.isEmpty())
            texto += QStringLiteral("  •  Levando: ") + registros.levar.join(QStringLiteral(", "));
    }
    rotulo_->setText(texto);
    rotulo_->setToolTip(texto);
    levar_->setEnabled(registros.ativo());
    simples_->setEnabled(registros.ativo());
}

QString BarraRegistros::texto() const { return rotulo_->text(); }

void BarraRegistros::preencherMenu(QMenu &menu) const
{
    for (QPushButton *b : {usar_, levar_, simples_}) {
        QAction *acao = menu.addAction(b->text());
        // Each action copies its button's enabled state at the moment the menu is filled; later
        // changes to the buttons do not reach it.
        acao->setEnabled(b->isEnabled());
        connect(acao, &QAction::triggered, b, &QPushButton::click);
    }
}
