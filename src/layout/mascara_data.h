#pragma once
// The picture of a date mask ("dd/mm/yyyy hh:nn", "dddd, d 'de' mmmm"), analysed once into
// a list of steps and then written for any number of dates.

#include "layout/configuracoes_formato.h"
#include "layout/data_hora.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

class TextoSaida;

class MascaraData {
public:
    MascaraData(QStringView picture, const ConfiguracoesFormato &cfg);
    void escrever(const DataHora &d, TextoSaida &saida) const;
    // The same appended to saida when every character written is ASCII; false (saida then
    // holds part of it) when one is not.
    bool escreverAscii(const DataHora &d, std::string &saida) const;

private:
    enum class Passo : uint8_t {
        Texto,
        Ano2,
        Ano4,
        Mes,
        MesCurto,
        MesLongo,
        Dia,
        DiaCurto,
        DiaLongo,
        Hora,
        Hora12,
        Minuto,
        Segundo,
        Milissegundo,
        MeioDia,
        EraAno,
        EraCurta,
        EraLonga,
        PularSeMeiaNoite, // skips the next `inicio` steps when the time is 00:00:00
    };
    struct Etapa {
        Passo passo;
        uint8_t largura = 1;
        uint32_t inicio = 0, tamanho = 0;   // Texto, and MeioDia before noon: a part of textos_
        uint32_t inicio2 = 0, tamanho2 = 0; // MeioDia from noon on
    };

    template <typename Saida>
    void escreverEm(const DataHora &d, Saida &saida) const;
    // Masks of numbers and ASCII texts alone are written as bytes straight into saida.
    bool emBytes() const { return bytesMaximos_ > 0; }
    void escreverBytes(const DataHora &d, std::string &saida) const;
    void prepararBytes();
    void analisar(QStringView picture, const ConfiguracoesFormato &cfg, int nivel);
    void texto(QStringView t);
    void meioDia(QStringView antes, QStringView depois);
    void etapa(Passo passo, int largura = 1) { etapas_.push_back({passo, uint8_t(largura)}); }

    std::vector<Etapa> etapas_;
    QString textos_;
    QStringList mesesCurtos_, mesesLongos_, diasCurtos_, diasLongos_;
    QString eraCurta_, eraLonga_;
    bool usaDiaDaSemana_ = false;
    size_t mesclavelDesde_ = 0; // texts are joined only to steps from here on
    std::string textosAscii_;   // textos_ in bytes, when escreverBytes can write the mask
    size_t bytesMaximos_ = 0;   // the most bytes escreverBytes writes; 0: it cannot
};
