#pragma once
// A bar of five latching format buttons: "Text", "JSON", "XML", "Excel", "SQL".
// ajustarBotoes() gives Text, JSON, Excel and SQL one fifth of the bar each and XML the
// rest of the middle.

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

private:
    QPushButton *text_, *json_, *xml_, *excel_, *sql_;
};
