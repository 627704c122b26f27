#pragma once
// The first fields of a line exactly as DivisorCampos gives them, without looking past the
// last one wanted: a job that takes a few columns of wide records skips the rest of each
// line.

#include "entrada/texto_delimitado.h"

#include <string>
#include <string_view>
#include <vector>

class DivisorInicial {
public:
    // quantos: how many fields are wanted; podeTerVT: whether the text holds a vertical tab.
    DivisorInicial(char delimitador, std::size_t quantos, bool podeTerVT);
    // At least the first quantos fields (fewer when the line has fewer). A delimiter of
    // '\0', a line holding a vertical tab and a line long enough for more fields than a
    // line may have go to DivisorCampos whole. The views stay valid until the next call.
    const std::vector<std::string_view> &dividir(std::string_view linha);

private:
    void guardarCitado(std::string_view campo);

    char delimitador_;
    std::size_t quantos_;
    bool podeTerVT_;
    std::vector<std::string_view> campos_;
    std::string reescritos_; // fields with doubled quotes, undoubled; never moves during a line
    DivisorCampos completo_;
};
