#pragma once
// A JSON document of 50,000 records under "resultados", enough for a reading of it to
// tell its progress on the way (a cancel test waits for that).
#include <QByteArray>

inline QByteArray JsonDeMuitosRegistros()
{
    QByteArray json = "{\"pagina\":1,\"resultados\":[";
    for (int i = 0; i < 50000; ++i)
        json += (i ? ",{\"id\":" : "{\"id\":") + QByteArray::number(i) + ",\"nome\":\"n\"}";
    return json + "]}";
}
