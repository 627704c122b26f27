#pragma once
// A read-only view of a text too big for a memo. It reads the text where it lies, a block
// at a time, keeps only where every 64th line starts, and lays out just the lines in sight:
// a text of hundreds of megabytes costs the window little more than the text itself.
// Lines end at LF, CR LF or a lone CR, as in a memo; a line too long to lay out is shown
// cut, with the memo's note. Keys: arrows, Page Up/Down, Home/End, Ctrl+Home/End; the
// mouse selects (Shift+click extends), Ctrl+A selects everything and Ctrl+C copies it.

#include <QAbstractScrollArea>
#include <QString>
#include <compare>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A UTF-8 text in quantos blocks, one after the other: bloco(k, buffer) gives the k-th,
// valid until the next call (buffer may hold it). A line or a character may go on in the
// next block.
struct BlocosTexto {
    std::size_t quantos = 0;
    std::function<std::string_view(std::size_t k, std::string &buffer)> bloco;
};

class QTextLayout;

class VisorTexto : public QAbstractScrollArea {
public:
    explicit VisorTexto(QWidget *pai = nullptr);

    // Shows texto, read once now to find its lines (progresso is told the thousandths
    // read). The blocks must stay readable while it is shown.
    void mostrar(BlocosTexto texto, const std::function<void(int)> &progresso = {});
    void limpar();

    qsizetype linhas() const { return linhas_; }
    // The n-th line as shown (cut with the note when too long).
    QString linha(qsizetype n) const;

    struct Posicao {
        qsizetype linha = 0;
        qsizetype coluna = 0; // in the line as shown
        friend bool operator==(const Posicao &, const Posicao &) = default;
        friend auto operator<=>(const Posicao &, const Posicao &) = default;
    };
    void selecionar(Posicao ancora, Posicao cursor);
    void selecionarTudo();
    // The selected text, lines joined by LF; a line shown cut is copied whole.
    QString textoSelecionado() const;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;

private:
    struct Quebra {
        std::size_t fim = 0;     // where the line's text ends
        std::size_t proxima = 0; // where the next line starts
    };
    std::string_view bloco(std::size_t k) const;
    std::size_t blocoDe(std::size_t posicao) const;
    // Calls trecho for the pieces of [de, ate) as the blocks hold them, up to a block that
    // cannot be read.
    void percorrer(std::size_t de, std::size_t ate, const std::function<void(std::string_view)> &trecho) const;
    Quebra fimDaLinha(std::size_t inicio) const;
    std::size_t inicioDaLinha(qsizetype n) const;
    std::string bytes(std::size_t de, std::size_t ate) const;
    QString exibida(std::size_t inicio, std::size_t fim) const;
    void prepararLayout(QTextLayout &layout, const QString &texto) const;
    Posicao posicaoEm(const QPoint &ponto) const;
    void ajustarBarras();
    void indexar(const std::function<void(int)> &progresso);

    BlocosTexto texto_;
    std::vector<std::size_t> iniciosBlocos_; // byte offset of each block, and the end
    std::vector<std::size_t> marcos_;        // where lines 0, 64, 128, ... start
    qsizetype linhas_ = 0;
    std::size_t maiorLinha_ = 0; // bytes of the longest line, for the horizontal range
    Posicao ancora_, cursor_;
    // The two blocks read last.
    mutable std::string buffers_[2];
    mutable std::string_view vistas_[2];
    mutable std::size_t lidos_[2] = {std::size_t(-1), std::size_t(-1)};
    mutable int proximoBuffer_ = 0;
};
