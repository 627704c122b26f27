#pragma once
// Number masks, "[picture]" followed by an optional operator ("/" or "*") and operand: the
// digits of the value are read as a number, scaled, and written with the picture
// ("#,##0.00", "0.00E+00", "0;(0);zero"). Analysed once, applied to any number of values.

#include "layout/configuracoes_formato.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class TextoSaida;
struct DecimalCurto;

class MascaraNumero {
public:
    MascaraNumero(QStringView mascara, const ConfiguracoesFormato &cfg);
    // Throws ErroFormatacao.
    void aplicar(QStringView valor, TextoSaida &saida) const;
    // What makes every value with digits fail (an operand that is no number, a division
    // by zero, a picture too long); empty when the mask can work.
    QString falhaPropria() const;

private:
    struct Etapa {
        enum Tipo : uint8_t {
            Texto,
            Posicao,
            Expoente
        } tipo;
        bool sinalMais = false;           // Expoente: "+" also for positive exponents
        uint8_t minimo = 0;               // Expoente: least digits
        uint32_t inicio = 0, tamanho = 0; // Texto: a part of textos_; Expoente: its letter
    };
    // One ";"-separated part of the picture.
    struct Secao {
        std::vector<Etapa> etapas;
        bool presente = false;   // not empty
        bool milhar = false;     // a "," anywhere
        bool cientifica = false; // an "E+", "E-", "e+" or "e-"
        int posicoes = 0;        // "0" and "#"
        int indiceDecimal = -1;  // positions before the first "."
        int primeiroZero = 0;    // positions from the first "0" up to the decimal point
        int ultimoZero = 0;      // minus the positions from the decimal point to the last "0"
    };

    void analisarSecoes(QStringView picture);
    void escrever(const Secao &secao, bool primeira, DecimalCurto &d, TextoSaida &saida) const;

    QString textos_;
    Secao secoes_[3];
    QChar separadorDecimal_, separadorMilhar_;
    enum class Escala : uint8_t {
        Nenhuma,
        Divide,
        Multiplica
    } escala_ = Escala::Nenhuma;
    long double operando_ = 1;
    QString erroOperando_; // the failure of every value when the operand is not a number
    bool longaDemais_ = false;
};
