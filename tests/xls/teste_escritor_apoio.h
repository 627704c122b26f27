#pragma once
// What the writer tests share: sheets given as tables or made on demand, running the
// peer readers (xlrd through conferir_com_pares.py) as processes, reading files back.

#include "xls/conteiner_ole.h"
#include "xls/escritor_xls.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QtDebug>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace teste_xls {

using namespace xls;

// Cells by "row,column" (from 0); what the writer was given and what a reader found.
using Celulas = std::map<QString, QString>;
using Folhas = std::map<QString, Celulas>; // by sheet name

class FonteTabela : public FonteFolha {
public:
    std::vector<std::vector<std::string>> linhasTexto;
    int largura = 0;
    void definir(int l, int c, std::string t)
    {
        if (int(linhasTexto.size()) <= l)
            linhasTexto.resize(std::size_t(l) + 1);
        auto &linha = linhasTexto[std::size_t(l)];
        if (int(linha.size()) <= c)
            linha.resize(std::size_t(c) + 1);
        linha[std::size_t(c)] = std::move(t);
        largura = std::max(largura, c + 1);
    }
    int linhas() const override { return int(linhasTexto.size()); }
    int colunas() const override { return largura; }
    std::string_view textoUtf8(int l, int c) const override
    {
        const auto &linha = linhasTexto[std::size_t(l)];
        return std::size_t(c) < linha.size() ? std::string_view(linha[std::size_t(c)]) : std::string_view();
    }
    Celulas esperado() const
    {
        Celulas r;
        for (std::size_t l = 0; l < linhasTexto.size(); ++l)
            for (std::size_t c = 0; c < linhasTexto[l].size(); ++c)
                if (!linhasTexto[l][c].empty())
                    r[QStringLiteral("%1,%2").arg(l).arg(c)] = QString::fromStdString(linhasTexto[l][c]);
        return r;
    }
};

// A sheet of any size whose texts are made on demand, each once: the writer holds on to
// the texts it was given.
class FonteGerada : public FonteFolha {
public:
    int l = 0, c = 0;
    std::function<std::string(int, int)> texto;
    int linhas() const override { return l; }
    int colunas() const override { return c; }
    std::string_view textoUtf8(int li, int co) const override
    {
        const auto [lugar, novo] = feitos_.try_emplace(uint64_t(uint32_t(li)) << 32 | uint32_t(co));
        if (novo)
            lugar->second = texto(li, co);
        return lugar->second;
    }

private:
    mutable std::unordered_map<uint64_t, std::string> feitos_;
};

inline QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

inline QString scriptPares() { return QStringLiteral(XLS_FIXTURES "/../../xls/conferir_com_pares.py"); }

inline QByteArray rodar(const QString &programa, const QStringList &argumentos, int msLimite = 240000)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(msLimite) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << programa << argumentos.join(u' ') << "falhou:" << p.readAllStandardError();
        return QByteArray("\x01erro");
    }
    return p.readAllStandardOutput();
}

// Sheets as xlrd reads them, in order; soTexto tells whether every cell is a text cell,
// and completas has all xlrd said of each sheet (number formats, rich text runs...).
struct LidoXlrd {
    QStringList nomes;
    Folhas folhas;
    std::map<QString, QJsonObject> completas;
    QStringList selecionadas; // the sheets whose tab is selected
    bool soTexto = true;
    bool ok = false;
    QJsonArray formatos(const QString &folha) const { return completas.at(folha).value(u"formatos").toArray(); }
};

inline LidoXlrd lerComXlrd(const QString &arquivo)
{
    LidoXlrd r;
    const QByteArray json = rodar(python(), {scriptPares(), QStringLiteral("despejar"), arquivo});
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return r;
    for (const QJsonValue &nome : doc.object().value(u"selecionadas").toArray())
        r.selecionadas << nome.toString();
    for (const QJsonValue &f : doc.object().value(u"folhas").toArray()) {
        const QJsonObject o = f.toObject();
        const QString nome = o.value(u"nome").toString();
        r.nomes << nome;
        r.soTexto = r.soTexto && o.value(u"so_texto").toBool();
        r.completas[nome] = o;
        Celulas &cel = r.folhas[nome];
        const QJsonObject c = o.value(u"celulas").toObject();
        for (auto it = c.begin(); it != c.end(); ++it)
            cel[it.key()] = it.value().toString();
    }
    r.ok = true;
    return r;
}

inline QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::map<QString, QByteArray> fluxosPorNome(const QString &arquivo)
{
    std::map<QString, QByteArray> r;
    for (FluxoOle &f : lerFluxosOle(arquivo))
        r[f.caminho] = f.dados;
    return r;
}

inline std::string repetir(std::string_view s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

} // namespace teste_xls
