#pragma once
// A workbook read with a progress that records what it is told and, from a chosen value
// on, throws to stop the reading, as the window's "Cancelar" does.

#include "xls/leitor_xls.h"

#include <QString>
#include <algorithm>
#include <set>
#include <vector>

struct LeituraAcompanhada {
    struct Parada {};
    std::vector<int> valores;
    bool parou = false;
    xls::FolhaLida folha;

    // ler(progresso) reads the workbook; parada -1: never stopped.
    template <class Ler>
    LeituraAcompanhada(int parada, Ler &&ler)
    {
        const xls::ProgressoLeitura progresso = [&](int porMil) {
            valores.push_back(porMil);
            if (parada >= 0 && porMil >= parada)
                throw Parada{};
        };
        try {
            folha = ler(progresso);
        } catch (const Parada &) {
            parou = true;
        }
    }

    // What is wrong with the values told: they go back, or a reading to its end does not
    // rise step by step to 1000, or a stopped one got there.
    QString falha() const
    {
        if (valores.empty())
            return QStringLiteral("nada foi informado");
        if (!std::is_sorted(valores.begin(), valores.end()))
            return QStringLiteral("o progresso volta atrás");
        if (parou)
            return valores.back() < 1000 ? QString() : QStringLiteral("parou já no fim");
        if (valores.back() != 1000)
            return QStringLiteral("termina em %1").arg(valores.back());
        if (std::set<int>(valores.begin(), valores.end()).size() < 20)
            return QStringLiteral("sobe em só %1 passos").arg(std::set<int>(valores.begin(), valores.end()).size());
        return {};
    }
};
