#pragma once
// Edit masks ("000.000.000-00", "(00) 0000-0000", "!000-000"): the mask's fixed characters
// are inserted among the characters of the value, which are never checked or converted.

#include "layout/configuracoes_formato.h"

#include <QStringView>
#include <vector>

class TextoSaida;

class MascaraEdicao {
public:
    MascaraEdicao(QStringView mascara, const ConfiguracoesFormato &cfg);
    void aplicar(QStringView valor, TextoSaida &saida) const;

private:
    static constexpr char32_t kPosicao = 0x10000; // takes the next character of the value
    std::vector<char32_t> itens_;                 // kPosicao or a fixed character
    qsizetype posicoes_ = 0;                      // how many kPosicao
    bool daDireita_ = false;                      // "!": placed from the end of the value
};
