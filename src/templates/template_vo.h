#pragma once
// A stored layout in memory: one field per column of the template table. Id 0 or less
// means a record built here and not yet stored.

#include <QString>

class TTemplateVO {
public:
    int Id = 0;
    int IdUsuario = 0;
    QString Md5IdUsuario;
    QString Nome;
    QString Md5Nome;
    QString FormatoEntrada;
    QString FormatoSaida;
    QString NomeTabela;
    QString NomeNoRaiz;
    QString Separador;     // index of the separator item, as decimal text
    QString Delimitador;   // index of the delimiter item, as decimal text
    QString Configuracoes; // the mapping table as grid text
    QString InserirCampos; // "S" or "N"
    // Kept by the server, never sent back: the owner's e-mail (empty: no owner) and the
    // last change (seconds since 1970, 0 when not known).
    QString Dono = {};
    qint64 AlteradoEm = 0;
};
