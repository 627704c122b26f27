/*
 * Keeps a local copy of the template table, fetched through conexao_ with a "consulta" request.
 * Rows are edited locally and changes are sent in batches with "aplicar". linhas_ is the working
 * copy and guardadas_ the last state the server confirmed. emEdicao_ holds the row being inserted
 * or edited until postar moves it into linhas_. aoRecarregar fires after reloads, posts, undos and
 * writes, and aoMoverAtual fires when the current row changes.
 */
#include "templates/cliente_template.h"

#include "templates/colunas_template.h"

#include <QJsonArray>

namespace {

// Key, integer and timestamp columns arrive as JSON numbers and are read through double into
// qint64. Every other type is read as a string, and null or missing becomes an invalid QVariant.
QVariant deJson(const QJsonValue &v, TipoColuna tipo)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    if (tipo == TipoColuna::Chave || tipo == TipoColuna::Inteiro || tipo == TipoColuna::Momento)
        return qint64(v.toDouble());
    return v.toString();
}

// Only integer columns are written as JSON numbers; every other type, timestamps included, is sent
// as its string form.
QJsonValue paraJson(const QVariant &v, TipoColuna tipo)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    if (tipo == TipoColuna::Inteiro)
        return double(v.toLongLong());
    return v.toString();
}

} // namespace

ClienteTabelaTemplate::ClienteTabelaTemplate(ConexaoDados conexao) : conexao_(std::move(conexao)) {}

// Names are matched case-insensitively. An unknown name throws ErroDados, so a misspelt field in
// campo or definirCampo fails loudly instead of returning null.
int ClienteTabelaTemplate::indiceColuna(const QString &nome) const
{
    const auto colunas = ColunasTemplate();
    for (int i = 0; i < int(colunas.size()); ++i)
        if (nome.compare(QLatin1String(colunas[i].nome), Qt::CaseInsensitive) == 0)
            return i;
    throw ErroDados(QStringLiteral("Campo %1 não encontrado na tabela template.").arg(nome));
}

void ClienteTabelaTemplate::avisarRecarga()
{
    if (aoRecarregar)
        aoRecarregar();
}

// buscar replaces both linhas_ and guardadas_ and returns to browsing, so local changes not yet
// sent are dropped. It does not set atual_; abrir and atualizar do.
void ClienteTabelaTemplate::buscar()
{
    const QJsonObject resposta =
        conexao_.pedir(QStringLiteral("consulta"), {{QStringLiteral("sql"), QLatin1String(kConsultaTemplates)}});
    // The answer names its columns; they are taken by name, so their order may differ.
    const QJsonArray colunasRecebidas = resposta.value(QStringLiteral("colunas")).toArray();
    const auto colunas = ColunasTemplate();
    // posicao[c] is the index of column c in the answer. A column the answer lacks stays at -1 and
    // reads as null. Extra received columns are ignored, and if a name repeats, its last position
    // wins.
    QList<int> posicao(colunas.size(), -1);
    for (qsizetype i = 0; i < colunasRecebidas.size(); ++i) {
        const QString nome = colunasRecebidas.at(i).toObject().value(QStringLiteral("nome")).toString();
        for (int c = 0; c < int(colunas.size()); ++c)
            if (nome == QLatin1String(colunas[c].nome))
                posicao[c] = int(i);
    }
    QList<Linha> novas;
    const QJsonArray linhas = resposta.value(QStringLiteral("linhas")).toArray();
    novas.reserve(linhas.size());
    for (const QJsonValue &l : linhas) {
        const QJsonArray valores = l.toArray();
        Linha linha;
        linha.valores.reserve(colunas.size());
        for (int c = 0; c < int(colunas.size()); ++c)
            linha.valores.append(posicao[c] < 0 ? QVariant() : deJson(valores.at(posicao[c]), colunas[c].tipo));
        novas.append(std::move(linha));
    }
    linhas_ = std::move(novas);
    guardadas_ = linhas_;
    modo_ = Modo::Navegando;
    ativa_ = true;
}

// abrir fetches only once; later calls do nothing until something else runs buscar.
void ClienteTabelaTemplate::abrir()
{
    if (ativa_)
        return;
    buscar();
    atual_ = linhas_.isEmpty() ? -1 : 0;
    avisarRecarga();
}

// atualizar keeps the selection by index first and then by ID. For example, with the row at index
// 5 having ID 17, a reload that gives 3 rows clamps to index 2. If ID 17 is then found at index 0,
// the current row moves there.
void ClienteTabelaTemplate::atualizar()
{
    const qint64 id = atual_ >= 0 ? campo(QStringLiteral("ID")).toLongLong() : 0;
    const int posicao = atual_;
    buscar();
    atual_ = linhas_.isEmpty() ? -1 : std::clamp(posicao, 0, int(linhas_.size()) - 1);
    if (id > 0)
        localizar(id);
    avisarRecarga();
}

// Out-of-range rows and the row already current are ignored, so aoMoverAtual fires only on a real
// move.
void ClienteTabelaTemplate::irPara(int linha)
{
    if (linha < 0 || linha >= linhas_.size() || linha == atual_)
        return;
    atual_ = linha;
    if (aoMoverAtual)
        aoMoverAtual();
}

// Column 0 holds the key; the search is linear and stops at the first row with that ID.
bool ClienteTabelaTemplate::localizar(qint64 id)
{
    for (int i = 0; i < linhas_.size(); ++i)
        if (linhas_[i].valores.value(0).toLongLong() == id) {
            irPara(i);
            return true;
        }
    return false;
}

// The new row starts with every value null, and it is not in linhas_ until postar.
void ClienteTabelaTemplate::inserir()
{
    abrir();
    emEdicao_ = Linha();
    emEdicao_.valores = QVariantList(ColunasTemplate().size());
    emEdicao_.estado = Estado::Inserida;
    modo_ = Modo::Inserindo;
}

// A row already marked Inserida keeps that state, so an unsent insert is still sent as an insert.
void ClienteTabelaTemplate::editar()
{
    if (atual_ < 0)
        throw ErroDados(QStringLiteral("Não há template selecionado para alterar."));
    emEdicao_ = linhas_[atual_];
    if (emEdicao_.estado == Estado::Inalterada)
        emEdicao_.estado = Estado::Alterada;
    modo_ = Modo::Editando;
}

QVariant ClienteTabelaTemplate::campo(const QString &nome) const
{
    const int c = indiceColuna(nome);
    // While inserting or editing, fields are read from the edit buffer. While browsing they come
    // from the current row, and with no row they give an invalid QVariant.
    const Linha *linha = modo_ != Modo::Navegando ? &emEdicao_ : atual_ >= 0 ? &linhas_[atual_] : nullptr;
    return linha ? linha->valores.value(c) : QVariant();
}

int ClienteTabelaTemplate::campoInteiro(const QString &nome) const { return int(campo(nome).toLongLong()); }

QString ClienteTabelaTemplate::campoTexto(const QString &nome) const { return campo(nome).toString(); }

void ClienteTabelaTemplate::definirCampo(const QString &nome, const QVariant &valor)
{
    if (modo_ == Modo::Navegando)
        throw ErroDados(QStringLiteral("A tabela template não está em inclusão nem em alteração."));
    const int c = indiceColuna(nome);
    if (ColunasTemplate()[c].tipo == TipoColuna::Chave)
        throw ErroDados(QStringLiteral("O ID de um template é atribuído pelo servidor."));
    // alteradas records which columns changed, and only those are sent to the server.
    emEdicao_.valores[c] = valor;
    emEdicao_.alteradas.insert(c);
}

// postar is local only: nothing reaches the server until aplicarAtualizacoes. An inserted row
// becomes the current one.
void ClienteTabelaTemplate::postar()
{
    if (modo_ == Modo::Inserindo) {
        linhas_.append(emEdicao_);
        atual_ = int(linhas_.size()) - 1;
    } else if (modo_ == Modo::Editando) {
        linhas_[atual_] = emEdicao_;
    }
    modo_ = Modo::Navegando;
    avisarRecarga();
}

bool ClienteTabelaTemplate::alteracoesPendentes() const
{
    for (const Linha &l : linhas_)
        if (l.estado != Estado::Inalterada)
            return true;
    return false;
}

void ClienteTabelaTemplate::desfazerPendentes()
{
    // The current row's ID is taken before the restore, so the selection can follow that row to
    // its index in guardadas_.
    const qint64 id = atual_ >= 0 && atual_ < linhas_.size() ? linhas_[atual_].valores.value(0).toLongLong() : 0;
    linhas_ = guardadas_;
    modo_ = Modo::Navegando;
    atual_ = linhas_.isEmpty() ? -1 : std::clamp(atual_, 0, int(linhas_.size()) - 1);
    if (id > 0)
        localizar(id);
    avisarRecarga();
}

// aplicarAtualizacoes posts any pending edit, then sends every non-Inalterada row in one "aplicar"
// request. An ErroDados from the server reverts all local changes and is rethrown.
void ClienteTabelaTemplate::aplicarAtualizacoes()
{
    if (modo_ != Modo::Navegando)
        postar();
    const auto colunas = ColunasTemplate();
    QJsonArray alteracoes;
    QList<int> enviadas;
    for (int i = 0; i < linhas_.size(); ++i) {
        const Linha &l = linhas_[i];
        if (l.estado == Estado::Inalterada)
            continue;
        QJsonObject valores;
        for (int c : l.alteradas)
            valores.insert(QLatin1String(colunas[c].nome), paraJson(l.valores[c], colunas[c].tipo));
        QJsonObject a{{QStringLiteral("tipo"),
                       l.estado == Estado::Inserida ? QStringLiteral("inserir") : QStringLiteral("alterar")},
                      {QStringLiteral("valores"), valores}};
        // An update names its row by key; an insert does not, since the server assigns the key.
        if (l.estado == Estado::Alterada)
            a.insert(QLatin1String(kChaveTemplates), double(l.valores[0].toLongLong()));
        alteracoes.append(a);
        enviadas.append(i);
    }
    // With nothing pending, no request is made.
    if (enviadas.isEmpty())
        return;
    QJsonObject resposta;
    try {
        resposta =
            conexao_.pedir(QStringLiteral("aplicar"), {{QStringLiteral("tabela"), QLatin1String(kTabelaTemplates)},
                                                       {QStringLiteral("chave"), QLatin1String(kChaveTemplates)},
                                                       {QStringLiteral("alteracoes"), alteracoes}});
    } catch (const ErroDados &) {
        desfazerPendentes();
        throw;
    }
    const QJsonArray ids = resposta.value(QStringLiteral("ids")).toArray();
    // IDs are matched by position in the batch: the k-th change's new ID is ids[k]. Only inserted
    // rows take it.
    for (int k = 0; k < enviadas.size(); ++k) {
        Linha &l = linhas_[enviadas[k]];
        if (l.estado == Estado::Inserida)
            l.valores[0] = qint64(ids.at(k).toDouble());
        l.estado = Estado::Inalterada;
        l.alteradas.clear();
    }
    // After success the confirmed state becomes the new undo point.
    guardadas_ = linhas_;
    avisarRecarga();
}

// A delete is sent at once, not batched, and only while browsing. If the request throws, nothing
// is removed locally.
void ClienteTabelaTemplate::excluirAtual()
{
    if (atual_ < 0 || modo_ != Modo::Navegando)
        throw ErroDados(QStringLiteral("Nenhum template selecionado para excluir."));
    const qint64 id = linhas_[atual_].valores.value(0).toLongLong();
    const QJsonObject exclusao{{QStringLiteral("tipo"), QStringLiteral("excluir")},
                               {QLatin1String(kChaveTemplates), double(id)}};
    conexao_.pedir(QStringLiteral("aplicar"), {{QStringLiteral("tabela"), QLatin1String(kTabelaTemplates)},
                                               {QStringLiteral("chave"), QLatin1String(kChaveTemplates)},
                                               {QStringLiteral("alteracoes"), QJsonArray{exclusao}}});
    const auto mesmoId = [id](const Linha &l) { return l.valores.value(0).toLongLong() == id; };
    // The row is removed from guardadas_ too, so a later desfazerPendentes cannot bring it back.
    linhas_.removeIf(mesmoId);
    guardadas_.removeIf(mesmoId);
    // The index stays the same, clamped. For example, deleting index 2 of 3 rows leaves index 1
    // current.
    atual_ = linhas_.isEmpty() ? -1 : std::min(atual_, int(linhas_.size()) - 1);
    avisarRecarga();
}
