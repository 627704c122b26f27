#pragma once
// Formatting masks: the text of a "Formatação" cell turns each value of a field into its
// output text. ">" and "<" change letter case; a mask with "yy", "dd" or "mm" rewrites a
// date; "[#,##0.00]/100" scales and writes a number; anything else inserts its fixed
// characters among the value's ("000.000.000-00"). A blank mask gives an empty text.

#include "layout/classificacao_mascara.h"
#include "layout/configuracoes_formato.h"
#include "layout/erro_formatacao.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <string>
#include <string_view>

// The characters "0" to "9" of texto, in their order.
QString SomenteNumeros(QStringView texto);

struct MascaraAnalisada;
class TextoSaida;

// A mask analysed once, to be applied to many values; cheap to copy or move.
class MascaraCompilada {
public:
    MascaraCompilada(); // the blank mask
    explicit MascaraCompilada(const QString &mascara, const ConfiguracoesFormato &cfg = ConfiguracoesFormatoProcesso());

    // The output text of one value. Throws ErroFormatacao when the value cannot be read as
    // the mask needs (a date mask and no date, a number mask and no digit) or when the
    // mask itself cannot work (an operand that is no number, a picture too long).
    QString aplicar(QStringView valor) const;
    // The same on UTF-8 text, into saida (replaced): the grid keeps its cells in UTF-8.
    void aplicarUtf8(std::string_view valor, std::string &saida) const;
    bool vazia() const; // blank mask: the result is always empty
    // The failure every value would meet because of the mask itself (an operand that is
    // no number); empty when the mask can work.
    QString falhaPropria() const;
    TipoMascara tipo() const;

private:
    // Date, number and edit masks: the output text of one value, into saida.
    void escrever(QStringView valor, TextoSaida &saida) const;
    // aplicarUtf8 through the text of the value, for the cases without a way of their own.
    void aplicarUtf8PorTexto(std::string_view valor, std::string &saida) const;
    std::shared_ptr<const MascaraAnalisada> analise_;
};

// One mask on one value with the process-wide format settings. Throws ErroFormatacao.
QString AplicarFormatacao(const QString &mascara, const QString &valor);
