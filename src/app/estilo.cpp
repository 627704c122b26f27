/*
 * Sets the Fusion style, a light palette for windows, buttons, selection and alternate rows, and a
 * small style sheet over it, all for the whole application.
 */
#include "app/estilo.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void AplicarEstilo(QApplication &aplicacao)
{
    aplicacao.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette paleta = aplicacao.palette();
    const QColor fundo(0xF3, 0xF5, 0xF8);
    paleta.setColor(QPalette::Window, fundo);
    paleta.setColor(QPalette::Button, QColor(0xE6, 0xEB, 0xF2));
    paleta.setColor(QPalette::Highlight, QColor(0x1F, 0x6F, 0xB2));
    paleta.setColor(QPalette::HighlightedText, Qt::white);
    paleta.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF2, 0xF7));
    aplicacao.setPalette(paleta);
    // Checked push buttons take the selection blue; any widget named CabecalhoExpansor, which is
    // the expander's header, gets a tinted background with rounded corners.
    aplicacao.setStyleSheet(QStringLiteral("QPushButton:checked { background: #1F6FB2; color: white; }"
                                           "#CabecalhoExpansor { background: #DCE4EE; border-radius: 3px; }"));
}
