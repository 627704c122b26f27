#pragma once
// A bar of five latching format buttons: "Text", "JSON", "XML", "Excel", "SQL".
// ajustarBotoes() gives Text, JSON, Excel and SQL one fifth of the bar each and XML the
// rest of the middle. One button at most stays latched; each is reached by Tab on its own
// (an exclusive button group would let Tab stop only at the latched one).

#include <QWidget>

class QPushButton;

class BarraFormatos : public QWidget {
    Q_OBJECT
public:
    explicit BarraFormatos(QWidget *parent = nullptr);

    QPushButton *botaoText() const { return text_; }
    QPushButton *botaoJson() const { return json_; }
    QPushButton *botaoXml() const { return xml_; }
    QPushButton *botaoExcel() const { return excel_; }
    QPushButton *botaoSql() const { return sql_; }

    void ajustarBotoes();
    // The button latched before the last click latches again (the click was cancelled).
    void voltarAoAnterior();

private:
    void latchar(QPushButton *botao);
    QPushButton *text_, *json_, *xml_, *excel_, *sql_;
    QPushButton *atual_ = nullptr, *anterior_ = nullptr;
};
