/*
 * Builds the five checkable buttons and keeps at most one checked by hand. Each click goes through
 * latchar, which remembers the previously latched button so that voltarAoAnterior can restore it.
 */
#include "app/barra_formatos.h"

#include <QPushButton>
#include <utility>

BarraFormatos::BarraFormatos(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(35);
    auto criar = [&](const QString &rotulo) {
        auto *botao = new QPushButton(rotulo, this);
        botao->setCheckable(true);
        // Connected before any user of the bar: the latch is right when their slot runs.
        connect(botao, &QPushButton::clicked, this, [this, botao] { latchar(botao); });
        return botao;
    };
    text_ = criar(QStringLiteral("Text"));
    json_ = criar(QStringLiteral("JSON"));
    xml_ = criar(QStringLiteral("XML"));
    excel_ = criar(QStringLiteral("Excel"));
    sql_ = criar(QStringLiteral("SQL"));
}

void BarraFormatos::ajustarBotoes()
{
    const int largura = width();
    const int quinto = largura / 5;
    const int altura = height();
    text_->setGeometry(0, 0, quinto, altura);
    json_->setGeometry(quinto, 0, quinto, altura);
    // XML takes whatever the four fifths leave, so rounding never leaves a gap: a bar 103 wide
    // gives quinto 20, XML 23 wide at 40, Excel at 63 and SQL at 83.
    xml_->setGeometry(2 * quinto, 0, largura - 4 * quinto, altura);
    excel_->setGeometry(largura - 2 * quinto, 0, quinto, altura);
    sql_->setGeometry(largura - quinto, 0, quinto, altura);
}

void BarraFormatos::latchar(QPushButton *botao)
{
    // A click on the latched button itself unchecks it, but atual_ stays the same, so the loop
    // checks it again and anterior_ is kept.
    if (botao != atual_)
        anterior_ = std::exchange(atual_, botao);
    for (QPushButton *b : {text_, json_, xml_, excel_, sql_})
        b->setChecked(b == atual_);
}

void BarraFormatos::voltarAoAnterior()
{
    // anterior_ is emptied, so a second call in a row leaves no button latched.
    atual_ = std::exchange(anterior_, nullptr);
    for (QPushButton *b : {text_, json_, xml_, excel_, sql_})
        b->setChecked(b == atual_);
}
