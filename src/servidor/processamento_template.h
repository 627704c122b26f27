#pragma once
// A file processed by a stored template, without a window: read as the template's input
// format, reshaped by its mapping table and written as its output lines.

#include "layout/configuracoes_formato.h"
#include "nucleo/erro.h"
#include "templates/template_vo.h"

#include <QFileDevice>
#include <QString>

struct ResultadoTemplate {
    QString erro; // non-empty: nothing usable was made, and this says why
    // What kind of failure erro is: the input's or the template's (Entrada, Formatacao,
    // Processamento), or the server's own (Gravacao, SemMemoria).
    CodigoErro codigo = CodigoErro::Processamento;
    qsizetype registros = 0;
};

// The number and date settings of the locale a client names ("pt_BR", "en_US.UTF-8");
// Portuguese (Brazil) when it names none or the C or POSIX locale, as the programs do.
ConfiguracoesFormato FormatosDoLocaleDoCliente(const QString &nome);

// arquivo: the file to read; the output lines are written to saida from its start, with
// the masks formatting as in the sender's locale.
ResultadoTemplate ProcessarComTemplate(const TTemplateVO &modelo, const QString &arquivo, QFileDevice &saida,
                                       const QString &locale = {});
