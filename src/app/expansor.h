#pragma once
// A captioned area whose header carries a fold button and a check box; unchecking the
// box disables the content, folding hides it.

#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

class Expansor : public QWidget {
    Q_OBJECT
public:
    explicit Expansor(const QString &titulo, QWidget *parent = nullptr);

    void setTitulo(const QString &titulo);
    QString titulo() const;
    QCheckBox *caixaCabecalho() const { return caixa_; }
    QToolButton *botaoDobrar() const { return dobrar_; }
    QVBoxLayout *conteudo() const { return conteudo_; }
    bool expandido() const;
    void setExpandido(bool aberto);

signals:
    // Folded or opened, once its own size limits follow (the splitter it is in then
    // hands the room over).
    void expandidoAlterado(bool aberto);

private:
    QToolButton *dobrar_;
    QCheckBox *caixa_;
    QLabel *titulo_;
    QWidget *area_;
    QVBoxLayout *conteudo_;
};
