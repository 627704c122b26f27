#include "servidor/armazem.h"

#include "servidor/status_http.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// Each step brings the schema one version up; steps are never edited once released.
const QStringList kMigracoes[] = {
    {
        "CREATE TABLE contas (email_md5 VARCHAR(32) PRIMARY KEY, email VARCHAR(320) NOT NULL,"
        " senha VARCHAR(255) NOT NULL, ativa INTEGER NOT NULL DEFAULT 0,"
        " criada_em BIGINT NOT NULL, ativada_em BIGINT)",
        "CREATE TABLE codigos_ativacao (codigo_hash VARCHAR(64) PRIMARY KEY,"
        " email_md5 VARCHAR(32) NOT NULL REFERENCES contas (email_md5),"
        " criado_em BIGINT NOT NULL, expira_em BIGINT NOT NULL, usado_em BIGINT)",
        "CREATE INDEX codigos_por_conta ON codigos_ativacao (email_md5)",
        "CREATE TABLE envios (email_md5 VARCHAR(32) NOT NULL, enviado_em BIGINT NOT NULL)",
        "CREATE INDEX envios_por_conta ON envios (email_md5, enviado_em)",
        "CREATE TABLE movimentos (email_md5 VARCHAR(32) NOT NULL, email VARCHAR(320) NOT NULL,"
        " entrada VARCHAR(16) NOT NULL, saida VARCHAR(16) NOT NULL, momento BIGINT NOT NULL)",
        "CREATE INDEX movimentos_por_conta ON movimentos (email_md5)",
    },
    {
        // %CHAVE% and %BYTES% are the two types the databases spell differently. The layout
        // text is kept as UTF-8 bytes: PostgreSQL text cannot hold the character 0.
        "CREATE TABLE template (id %CHAVE%, id_usuario BIGINT, md5_id_usuario VARCHAR(32),"
        " nome VARCHAR(200), md5_nome VARCHAR(32), formato_entrada VARCHAR(10),"
        " formato_saida VARCHAR(10), nome_tabela VARCHAR(100), nome_no_raiz VARCHAR(100),"
        " separador VARCHAR(1), delimitador VARCHAR(1), configuracoes %BYTES%,"
        " inserir_campos VARCHAR(1))",
    },
    {
        // Files sent for a template and the results made from them, by name.
        "CREATE TABLE arquivos (nome VARCHAR(255) PRIMARY KEY, id_template BIGINT NOT NULL,"
        " tamanho BIGINT NOT NULL, momento BIGINT NOT NULL, conteudo %BYTES% NOT NULL)",
    },
    {
        // A file's bytes in parts of a mebibyte, so that storing or fetching a large one
        // never holds it whole in memory.
        "CREATE TABLE arquivos_partes (nome VARCHAR(255) NOT NULL, ordem INTEGER NOT NULL,"
        " conteudo %BYTES% NOT NULL, PRIMARY KEY (nome, ordem))",
        "INSERT INTO arquivos_partes (nome, ordem, conteudo) SELECT nome, 0, conteudo FROM arquivos",
        "ALTER TABLE arquivos DROP COLUMN conteudo",
    },
    {
        // Accounts on every port: sessions (only a hash of the token), the limits on
        // guessing and on sign-ups, templates with an owner and a name unique without
        // regard to case, files of each user. Rows stored before belong to no one (NULL
        // owner, '' for files); of old templates sharing a name only the first holds it.
        "CREATE TABLE sessoes (token_hash VARCHAR(64) PRIMARY KEY, email_md5 VARCHAR(32) NOT NULL,"
        " expira_em BIGINT NOT NULL)",
        "CREATE INDEX sessoes_por_conta ON sessoes (email_md5)",
        "CREATE TABLE falhas_login (email_md5 VARCHAR(32) NOT NULL, origem VARCHAR(64) NOT NULL,"
        " momento BIGINT NOT NULL)",
        "CREATE INDEX falhas_por_conta ON falhas_login (email_md5, origem, momento)",
        "CREATE TABLE cadastros (origem VARCHAR(64) NOT NULL, momento BIGINT NOT NULL)",
        "CREATE INDEX cadastros_por_origem ON cadastros (origem, momento)",
        "ALTER TABLE template ADD COLUMN dono VARCHAR(32)",
        "ALTER TABLE template ADD COLUMN criado_em BIGINT",
        "ALTER TABLE template ADD COLUMN alterado_em BIGINT",
        "ALTER TABLE template ADD COLUMN nome_chave VARCHAR(200)",
        "UPDATE template SET nome_chave = LOWER(nome) WHERE id IN"
        " (SELECT MIN(id) FROM template WHERE nome IS NOT NULL GROUP BY LOWER(nome))",
        "CREATE UNIQUE INDEX template_nome_unico ON template (nome_chave)",
        "CREATE TABLE arquivos_donos (dono VARCHAR(32) NOT NULL, nome VARCHAR(255) NOT NULL,"
        " id_template BIGINT NOT NULL, tamanho BIGINT NOT NULL, momento BIGINT NOT NULL,"
        " PRIMARY KEY (dono, nome))",
        "INSERT INTO arquivos_donos (dono, nome, id_template, tamanho, momento)"
        " SELECT '', nome, id_template, tamanho, momento FROM arquivos",
        "CREATE TABLE partes_donos (dono VARCHAR(32) NOT NULL, nome VARCHAR(255) NOT NULL,"
        " ordem INTEGER NOT NULL, conteudo %BYTES% NOT NULL, PRIMARY KEY (dono, nome, ordem))",
        "INSERT INTO partes_donos (dono, nome, ordem, conteudo) SELECT '', nome, ordem, conteudo FROM arquivos_partes",
        "DROP TABLE arquivos_partes",
        "DROP TABLE arquivos",
        "ALTER TABLE arquivos_donos RENAME TO arquivos",
        "ALTER TABLE partes_donos RENAME TO arquivos_partes",
    },
    {
        // Each stored copy of a file gets a key of its own (versao), and its parts hang on
        // that key: two requests storing the same name at once write different parts, and
        // the row in arquivos says which copy is current. Copies stored before get
        // "owner/name", which no new key (a UUID) can be.
        "ALTER TABLE arquivos ADD COLUMN versao VARCHAR(300)",
        "UPDATE arquivos SET versao = dono || '/' || nome",
        "CREATE TABLE arquivos_copias (dono VARCHAR(32) NOT NULL, nome VARCHAR(255) NOT NULL,"
        " versao VARCHAR(300) NOT NULL, ordem INTEGER NOT NULL, conteudo %BYTES% NOT NULL,"
        " PRIMARY KEY (versao, ordem))",
        "CREATE INDEX copias_por_nome ON arquivos_copias (dono, nome)",
        "INSERT INTO arquivos_copias (dono, nome, versao, ordem, conteudo)"
        " SELECT p.dono, p.nome, a.versao, p.ordem, p.conteudo"
        " FROM arquivos_partes p JOIN arquivos a ON a.dono = p.dono AND a.nome = p.nome",
        "DROP TABLE arquivos_partes",
    },
};

constexpr qint64 kTamanhoParte = 1024 * 1024;
// The key of the advisory lock the schema steps hold on PostgreSQL (any constant that no
// other lock of the database uses).
constexpr qint64 kChaveTravaEsquema = 0x506c616e646f7261; // "Plandora"

const char *kColunasTemplate = "id, id_usuario, md5_id_usuario, nome, md5_nome, formato_entrada, formato_saida,"
                               " nome_tabela, nome_no_raiz, separador, delimitador, configuracoes, inserir_campos";

std::atomic<int> proximoArmazem{0};
constexpr qint64 kOciosidadeMs = 2000;

// A failed statement closes the connection, so the next use of this thread opens a fresh
// one: a database that restarted or a dropped link heals on the next request.
[[noreturn]] void falhar(QSqlDatabase &db, const QSqlError &erro)
{
    db.close();
    // SQLite's SQLITE_FULL, PostgreSQL's disk_full: the server's disk, not the database's fault.
    if (erro.nativeErrorCode() == QLatin1String("13") || erro.nativeErrorCode() == QLatin1String("53100")
        || erro.text().contains(QLatin1String("disk is full")))
        throw ErroEscrita(QStringLiteral("O disco do servidor onde ficam os dados está cheio; nada foi gravado. "
                                         "Tente de novo mais tarde."));
    throw ErroArmazem(QStringLiteral("Falha no banco de dados: %1").arg(erro.text()));
}

QSqlQuery executar(QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(db);
    // Statements without values (the schema) run as they are: PostgreSQL cannot prepare DDL.
    if (valores.isEmpty()) {
        if (!q.exec(sql))
            falhar(db, q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        falhar(db, q.lastError());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        falhar(db, q.lastError());
    return q;
}

} // namespace

bool CriarPastaPrivada(const QString &pasta)
{
    if (QDir(pasta).exists())
        return true;
    return QDir().mkpath(pasta)
           && QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct Armazem::Impl {
    QString pasta;
    QString banco;
    QString prefixo; // connection names: prefix + thread
    bool sqlite = true;
    bool somenteLeitura = false;
    QUrl url;
    std::mutex escrita; // SQLite takes one writer at a time; PostgreSQL needs no lock

    QSqlDatabase conexao()
    {
        const QString nome = prefixo + QString::number(quintptr(QThread::currentThreadId()));
        QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false) : nova(nome);
        // A PostgreSQL connection idle for a while may have been dropped by a restart or the
        // network: check it before use, so the request does not fail on a stale link.
        static thread_local QHash<QString, qint64> ultimoUso;
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        if (db.isOpen() && !sqlite && agora - ultimoUso.value(nome) > kOciosidadeMs) {
            QSqlQuery teste(db);
            if (!teste.exec("SELECT 1"))
                db.close();
        }
        if (!db.isOpen()) {
            if (!db.open())
                falhar(db, db.lastError());
            if (sqlite && !somenteLeitura)
                executar(db, "PRAGMA journal_mode=WAL");
        }
        ultimoUso[nome] = agora;
        return db;
    }

    QSqlDatabase nova(const QString &nome)
    {
        QSqlDatabase db;
        if (sqlite) {
            db = QSqlDatabase::addDatabase("QSQLITE", nome);
            const QString arquivo = QDir(pasta).filePath("plandora.sqlite");
            db.setDatabaseName(arquivo);
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
            if (somenteLeitura) {
                // Only a look: with no server writing (no -wal file), the file is read as it
                // is, as a read-only WAL connection would leave new -wal and -shm files behind.
                db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
                QString uri = QUrl::fromLocalFile(arquivo).toString(QUrl::FullyEncoded);
                if (!QFileInfo::exists(arquivo + "-wal"))
                    uri += "?immutable=1";
                db.setDatabaseName(uri);
            }
        } else {
            db = QSqlDatabase::addDatabase("QPSQL", nome);
            db.setHostName(url.host());
            db.setPort(url.port(5432));
            db.setUserName(url.userName());
            db.setPassword(url.password());
            db.setDatabaseName(url.path().mid(1));
            db.setConnectOptions("connect_timeout=10");
        }
        return db;
    }

    // Runs `corpo` in a transaction; rolls back on any failure.
    template <typename F>
    auto transacao(F corpo)
    {
        std::unique_lock<std::mutex> trava(escrita, std::defer_lock);
        if (sqlite)
            trava.lock();
        QSqlDatabase db = conexao();
        if (!db.transaction())
            falhar(db, db.lastError());
        try {
            auto resultado = corpo(db);
            if (!db.commit())
                falhar(db, db.lastError());
            return resultado;
        } catch (...) {
            db.rollback();
            throw;
        }
    }

    int versao()
    {
        QSqlDatabase db = conexao();
        // Asked of the database itself, so that a file that is no database fails here.
        QSqlQuery existe = executar(db, sqlite ? "SELECT COUNT(*) FROM sqlite_master WHERE name = 'esquema'"
                                               : "SELECT COUNT(*) FROM information_schema.tables"
                                                 " WHERE table_name = 'esquema' AND table_schema = current_schema()");
        if (!existe.next() || existe.value(0).toInt() == 0)
            return 0;
        QSqlQuery q = executar(db, "SELECT MAX(versao) FROM esquema");
        return q.next() ? q.value(0).toInt() : 0;
    }

    // Every step, and the check of where the schema stands, in one transaction that holds
    // the schema lock (PostgreSQL's advisory lock, SQLite's exclusive transaction): instances
    // started together on an empty database take turns, and each finds what the other did.
    void migrar()
    {
        std::unique_lock<std::mutex> trava(escrita, std::defer_lock);
        if (sqlite)
            trava.lock();
        QSqlDatabase db = conexao();
        if (sqlite)
            executar(db, "BEGIN EXCLUSIVE");
        else if (!db.transaction())
            falhar(db, db.lastError());
        try {
            if (!sqlite)
                executar(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kChaveTravaEsquema));
            executar(db, "CREATE TABLE IF NOT EXISTS esquema (versao INTEGER NOT NULL)");
            const int versao = this->versao();
            const int total = int(std::size(kMigracoes));
            if (versao > total)
                throw ErroArmazem(QStringLiteral("O banco de dados é de uma versão mais nova deste servidor."));
            for (int v = versao; v < total; ++v) {
                for (QString sql : kMigracoes[v]) {
                    sql.replace("%CHAVE%", sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                                  : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
                    sql.replace("%BYTES%", sqlite ? "BLOB" : "BYTEA");
                    executar(db, sql);
                }
                executar(db, "INSERT INTO esquema (versao) VALUES (?)", {v + 1});
            }
            if (sqlite)
                executar(db, "COMMIT");
            else if (!db.commit())
                falhar(db, db.lastError());
        } catch (...) {
            if (db.isOpen()) {
                if (sqlite)
                    QSqlQuery(db).exec("ROLLBACK");
                else
                    db.rollback();
            }
            throw;
        }
    }
};

Armazem::Armazem(const QString &pastaDados, const QString &banco, Abertura abertura) : d(std::make_unique<Impl>())
{
    d->pasta = pastaDados;
    d->banco = banco;
    d->somenteLeitura = abertura == Abertura::Verificar;
    d->prefixo = QStringLiteral("plandora-armazem-%1-").arg(proximoArmazem++);
    if (!banco.isEmpty()) {
        d->url = QUrl(banco, QUrl::StrictMode);
        const QString esquema = d->url.scheme();
        if (!d->url.isValid() || (esquema != "postgresql" && esquema != "postgres") || d->url.host().isEmpty()
            || d->url.path().size() < 2)
            throw ErroArmazem(
                QStringLiteral("Endereço do banco inválido; use postgresql://usuario@maquina:porta/banco."));
        d->sqlite = false;
    } else if (d->somenteLeitura) {
        // Opening a missing SQLite file would create it: say so instead.
        if (!QFileInfo::exists(QDir(pastaDados).filePath("plandora.sqlite")))
            throw ErroArmazem(QStringLiteral("%1 não existe; o servidor o cria ao iniciar.").arg(descricao()));
    } else if (!CriarPastaPrivada(pastaDados)) {
        throw ErroArmazem(QStringLiteral("Não foi possível criar a pasta de dados %1.").arg(pastaDados));
    }
    if (d->somenteLeitura)
        d->conexao();
    else
        d->migrar();
}

// Out of line: Impl is complete only here.
Armazem::~Armazem() = default;

QString Armazem::descricao() const
{
    if (d->sqlite)
        return QStringLiteral("SQLite em %1").arg(QDir(d->pasta).filePath("plandora.sqlite"));
    QUrl semSenha = d->url;
    semSenha.setPassword(QString());
    return QStringLiteral("PostgreSQL em %1").arg(semSenha.toString());
}

int Armazem::versaoAtual() { return int(std::size(kMigracoes)); }

int Armazem::versaoEsquema() { return d->versao(); }

std::optional<Conta> Armazem::conta(const QString &emailMd5)
{
    QSqlDatabase db = d->conexao();
    QSqlQuery q = executar(db, "SELECT email, senha, ativa FROM contas WHERE email_md5 = ?", {emailMd5});
    if (!q.next())
        return std::nullopt;
    return Conta{emailMd5, q.value(0).toString(), q.value(1).toByteArray(), q.value(2).toInt() != 0};
}

bool Armazem::gravarCadastro(const QString &emailMd5, const QString &email, const QByteArray &senha, qint64 agora)
{
    return d->transacao([&](QSqlDatabase &db) {
        QSqlQuery q = executar(db, "SELECT 1 FROM contas WHERE email_md5 = ?", {emailMd5});
        if (q.next())
            return false;
        q.finish();
        executar(db,
                 "INSERT INTO contas (email_md5, email, senha, ativa, criada_em)"
                 " VALUES (?, ?, ?, 0, ?)",
                 {emailMd5, email, QString::fromLatin1(senha), agora});
        return true;
    });
}

void Armazem::novaSessao(const QString &hashToken, const QString &emailMd5, qint64 expiraEm)
{
    d->transacao([&](QSqlDatabase &db) {
        // Expired sessions of the account go as a new one comes.
        executar(db, "DELETE FROM sessoes WHERE email_md5 = ? AND expira_em < ?",
                 {emailMd5, QDateTime::currentSecsSinceEpoch()});
        executar(db, "INSERT INTO sessoes (token_hash, email_md5, expira_em) VALUES (?, ?, ?)",
                 {hashToken, emailMd5, expiraEm});
        return 0;
    });
}

std::optional<Usuario> Armazem::usuarioDaSessao(const QString &hashToken, qint64 agora, qint64 novaExpiracao)
{
    QSqlDatabase db = d->conexao();
    QSqlQuery q = executar(db,
                           "SELECT s.email_md5, c.email, s.expira_em FROM sessoes s"
                           " JOIN contas c ON c.email_md5 = s.email_md5"
                           " WHERE s.token_hash = ? AND s.expira_em > ? AND c.ativa <> 0",
                           {hashToken, agora});
    if (!q.next())
        return std::nullopt;
    Usuario u{q.value(0).toString(), q.value(1).toString()};
    const qint64 expira = q.value(2).toLongLong();
    q.finish();
    // Renewed by use, but written at most once a minute per session (or half its life,
    // when it is shorter than two minutes).
    if (novaExpiracao - expira >= std::min<qint64>(60, (novaExpiracao - agora) / 2))
        d->transacao([&](QSqlDatabase &t) {
            executar(t, "UPDATE sessoes SET expira_em = ? WHERE token_hash = ?", {novaExpiracao, hashToken});
            return 0;
        });
    return u;
}

Tentativas Armazem::falhasDesde(const QString &emailMd5, const QString &origem, qint64 desde)
{
    QSqlDatabase db = d->conexao();
    QSqlQuery q = executar(db,
                           "SELECT COUNT(*), MIN(momento) FROM falhas_login"
                           " WHERE email_md5 = ? AND origem = ? AND momento > ?",
                           {emailMd5, origem, desde});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toLongLong()};
}

void Armazem::registrarFalha(const QString &emailMd5, const QString &origem, qint64 agora)
{
    d->transacao([&](QSqlDatabase &db) {
        executar(db, "DELETE FROM falhas_login WHERE email_md5 = ? AND origem = ? AND momento < ?",
                 {emailMd5, origem, agora - 86400});
        executar(db, "INSERT INTO falhas_login (email_md5, origem, momento) VALUES (?, ?, ?)",
                 {emailMd5, origem, agora});
        return 0;
    });
}

int Armazem::cadastrosDesde(const QString &origem, qint64 desde)
{
    QSqlDatabase db = d->conexao();
    QSqlQuery q = executar(db, "SELECT COUNT(*) FROM cadastros WHERE origem = ? AND momento > ?", {origem, desde});
    return q.next() ? q.value(0).toInt() : 0;
}

void Armazem::registrarCadastro(const QString &origem, qint64 agora)
{
    d->transacao([&](QSqlDatabase &db) {
        executar(db, "DELETE FROM cadastros WHERE origem = ? AND momento < ?", {origem, agora - 86400});
        executar(db, "INSERT INTO cadastros (origem, momento) VALUES (?, ?)", {origem, agora});
        return 0;
    });
}

bool Armazem::ativar(const QString &emailMd5, qint64 agora)
{
    return d->transacao([&](QSqlDatabase &db) {
        QSqlQuery q =
            executar(db, "UPDATE contas SET ativa = 1, ativada_em = ? WHERE email_md5 = ?", {agora, emailMd5});
        return q.numRowsAffected() > 0;
    });
}

int Armazem::enviosDesde(const QString &emailMd5, qint64 desde)
{
    QSqlDatabase db = d->conexao();
    QSqlQuery q = executar(db, "SELECT COUNT(*) FROM envios WHERE email_md5 = ? AND enviado_em > ?", {emailMd5, desde});
    return q.next() ? q.value(0).toInt() : 0;
}

void Armazem::novoCodigo(const QString &emailMd5, const QString &hashCodigo, qint64 agora, qint64 expiraEm)
{
    d->transacao([&](QSqlDatabase &db) {
        executar(db, "DELETE FROM codigos_ativacao WHERE email_md5 = ?", {emailMd5});
        executar(db,
                 "INSERT INTO codigos_ativacao (codigo_hash, email_md5, criado_em, expira_em)"
                 " VALUES (?, ?, ?, ?)",
                 {hashCodigo, emailMd5, agora, expiraEm});
        executar(db, "DELETE FROM envios WHERE email_md5 = ? AND enviado_em < ?", {emailMd5, agora - 86400});
        executar(db, "INSERT INTO envios (email_md5, enviado_em) VALUES (?, ?)", {emailMd5, agora});
        return 0;
    });
}

ResultadoAtivacao Armazem::usarCodigo(const QString &hashCodigo, qint64 agora)
{
    return d->transacao([&](QSqlDatabase &db) {
        QSqlQuery q = executar(db,
                               "SELECT email_md5, expira_em, usado_em FROM codigos_ativacao"
                               " WHERE codigo_hash = ?",
                               {hashCodigo});
        if (!q.next())
            return ResultadoAtivacao::Desconhecida;
        const QString emailMd5 = q.value(0).toString();
        if (!q.value(2).isNull())
            return ResultadoAtivacao::JaUsada;
        if (agora >= q.value(1).toLongLong())
            return ResultadoAtivacao::Expirada;
        q.finish();
        // The condition on usado_em keeps the code single-use under concurrent clicks.
        QSqlQuery uso = executar(db,
                                 "UPDATE codigos_ativacao SET usado_em = ?"
                                 " WHERE codigo_hash = ? AND usado_em IS NULL",
                                 {agora, hashCodigo});
        if (uso.numRowsAffected() != 1)
            return ResultadoAtivacao::JaUsada;
        executar(db, "UPDATE contas SET ativa = 1, ativada_em = ? WHERE email_md5 = ?", {agora, emailMd5});
        return ResultadoAtivacao::Ativada;
    });
}

void Armazem::gravarMovimento(const QString &emailMd5, const QString &email, const QString &entrada,
                              const QString &saida, qint64 agora)
{
    d->transacao([&](QSqlDatabase &db) {
        executar(db,
                 "INSERT INTO movimentos (email_md5, email, entrada, saida, momento)"
                 " VALUES (?, ?, ?, ?, ?)",
                 {emailMd5, email, entrada, saida, agora});
        return 0;
    });
}

QList<ResumoConta> Armazem::contas()
{
    QSqlDatabase db = d->conexao();
    QSqlQuery q = executar(db, "SELECT c.email, c.ativa, c.criada_em,"
                               " (SELECT COUNT(*) FROM movimentos m WHERE m.email_md5 = c.email_md5)"
                               " FROM contas c ORDER BY c.criada_em, c.email");
    QList<ResumoConta> lista;
    while (q.next())
        lista.append(
            {q.value(0).toString(), q.value(1).toInt() != 0, q.value(2).toLongLong(), q.value(3).toLongLong()});
    return lista;
}

namespace {

// The template rows a condition selects (by id), each as Armazem::templates() gives them.
QList<QVariantList> lerTemplates(QSqlDatabase &db, const QString &condicao, const QVariantList &valores)
{
    QString colunas = QLatin1String(kColunasTemplate);
    colunas.replace(QLatin1String(", "), QLatin1String(", t."));
    QSqlQuery q = executar(db,
                           QStringLiteral("SELECT t.%1, c.email, t.criado_em, t.alterado_em FROM template t"
                                          " LEFT JOIN contas c ON c.email_md5 = t.dono %2 ORDER BY t.id")
                               .arg(colunas, condicao),
                           valores);
    QList<QVariantList> linhas;
    const int total = q.record().count();
    const int inteiros[] = {0, 1, total - 2, total - 1};
    while (q.next()) {
        QVariantList linha;
        linha.reserve(total);
        for (int c = 0; c < total; ++c) {
            const QVariant v = q.value(c);
            if (v.isNull())
                linha.append(QVariant());
            else if (std::find(std::begin(inteiros), std::end(inteiros), c) != std::end(inteiros))
                linha.append(v.toLongLong());
            else if (v.typeId() == QMetaType::QByteArray)
                linha.append(QString::fromUtf8(v.toByteArray()));
            else
                linha.append(v.toString());
        }
        linhas.append(std::move(linha));
    }
    return linhas;
}

} // namespace

QList<QVariantList> Armazem::templates()
{
    QSqlDatabase db = d->conexao();
    return lerTemplates(db, {}, {});
}

QList<QVariantList> Armazem::templatesPorIdOuNome(const QString &idOuNome)
{
    QSqlDatabase db = d->conexao();
    bool numero = false;
    const qint64 id = idOuNome.toLongLong(&numero);
    const bool soAlgarismos =
        !idOuNome.isEmpty() && std::all_of(idOuNome.begin(), idOuNome.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    if (numero && soAlgarismos) {
        QList<QVariantList> porId = lerTemplates(db, QStringLiteral("WHERE t.id = ?"), {id});
        if (!porId.isEmpty())
            return porId;
    }
    QList<QVariantList> exatos = lerTemplates(db, QStringLiteral("WHERE t.nome = ?"), {idOuNome});
    if (!exatos.isEmpty())
        return exatos;
    // Letter case aside: the key the name holds, and old rows that share a name without one.
    return lerTemplates(db, QStringLiteral("WHERE t.nome_chave = ? OR (t.nome_chave IS NULL AND LOWER(t.nome) = ?)"),
                        {idOuNome.toLower(), idOuNome.toLower()});
}

namespace {

// The name a change gives: none when it does not set one (absent or null).
std::optional<QString> nomeDado(const AlteracaoTemplate &a)
{
    for (const auto &[nome, valor] : a.valores)
        if (nome == u"nome" && !valor.isNull())
            return valor.toString();
    return std::nullopt;
}

bool mudaNome(const AlteracaoTemplate &a)
{
    return std::any_of(a.valores.begin(), a.valores.end(), [](const auto &v) { return v.first == u"nome"; });
}

bool violaNomeUnico(const QSqlError &erro)
{
    return erro.nativeErrorCode() == QLatin1String("23505") || erro.text().contains(QLatin1String("nome_chave"))
           || erro.text().contains(QLatin1String("template_nome_unico"));
}

// Runs an insert or update that gives a template a name; the unique index on nome_chave is
// what refuses a name taken, also by a request running at the same moment.
QSqlQuery gravarComNome(QSqlDatabase &db, const QString &sql, const QVariantList &valores, const QString &nome)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        falhar(db, q.lastError());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (q.exec())
        return q;
    if (violaNomeUnico(q.lastError()))
        throw NomeTemplateRepetido(
            QStringLiteral("Já existe um template chamado \"%1\"; escolha outro nome.").arg(nome.left(200)), nome);
    falhar(db, q.lastError());
}

// The owner of a stored template ("" when it has none); throws when it is not there.
QString donoDe(QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = executar(db, "SELECT dono FROM template WHERE id = ?", {id});
    if (!q.next())
        throw TemplateInexistente(QStringLiteral("O template de ID %1 não existe mais no servidor.").arg(id));
    return q.value(0).toString();
}

} // namespace

QList<qint64> Armazem::aplicarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono, qint64 agora)
{
    try {
        return gravarTemplates(alteracoes, dono, agora);
    } catch (const NomeTemplateRepetido &e) {
        // Told with the template that holds the name, once the refused changes are undone.
        QSqlDatabase db = d->conexao();
        QSqlQuery q = executar(db, "SELECT id, nome FROM template WHERE nome_chave = ?", {e.nome.toLower()});
        if (!q.next())
            throw;
        throw NomeTemplateRepetido(QStringLiteral("Já existe um template chamado \"%1\" (ID %2); escolha outro nome.")
                                       .arg(q.value(1).toString().left(200))
                                       .arg(q.value(0).toLongLong()),
                                   e.nome);
    }
}

QList<qint64> Armazem::gravarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono, qint64 agora)
{
    return d->transacao([&](QSqlDatabase &db) {
        QList<qint64> ids;
        for (const AlteracaoTemplate &a : alteracoes) {
            QStringList nomes;
            QVariantList valores;
            for (const auto &[nome, valor] : a.valores) {
                nomes << nome;
                valores << valor;
            }
            const std::optional<QString> nome = nomeDado(a);
            const QVariant chave = nome ? QVariant(nome->toLower()) : QVariant();
            if (a.id <= 0) {
                nomes << "dono" << "criado_em" << "alterado_em" << "nome_chave";
                valores << dono << agora << agora << chave;
                QStringList marcas;
                for (qsizetype i = 0; i < nomes.size(); ++i)
                    marcas << QStringLiteral("?");
                QSqlQuery q = gravarComNome(db,
                                            QStringLiteral("INSERT INTO template (%1) VALUES (%2) RETURNING id")
                                                .arg(nomes.join(", "), marcas.join(", ")),
                                            valores, nome.value_or(QString()));
                if (!q.next())
                    falhar(db, q.lastError());
                ids << q.value(0).toLongLong();
                continue;
            }
            const QString atual = donoDe(db, a.id);
            if (atual != dono)
                throw TemplateAlheio(
                    atual.isEmpty()
                        ? QStringLiteral("O template de ID %1 não tem dono: só pode ser usado. Salve uma cópia com "
                                         "outro nome, ou peça ao administrador do servidor que lhe dê um dono.")
                              .arg(a.id)
                        : QStringLiteral("O template de ID %1 é de outro usuário: só o dono pode alterá-lo, "
                                         "renomeá-lo ou excluí-lo. Salve uma cópia com outro nome.")
                              .arg(a.id));
            if (a.excluir) {
                executar(db, "DELETE FROM template WHERE id = ?", {a.id});
                ids << a.id;
                continue;
            }
            if (mudaNome(a)) {
                nomes << "nome_chave";
                valores << chave;
            }
            for (QString &n : nomes)
                n += QStringLiteral(" = ?");
            nomes << QStringLiteral("alterado_em = ?");
            valores << agora << a.id;
            gravarComNome(db, QStringLiteral("UPDATE template SET %1 WHERE id = ?").arg(nomes.join(", ")), valores,
                          nome.value_or(QString()));
            ids << a.id;
        }
        return ids;
    });
}

bool Armazem::definirDonoTemplate(qint64 id, const QString &dono)
{
    return d->transacao([&](QSqlDatabase &db) {
        return executar(db, "UPDATE template SET dono = ? WHERE id = ?", {dono, id}).numRowsAffected() > 0;
    });
}

void Armazem::gravarArquivos(const QString &dono, const QList<ArquivoGuardado> &arquivos)
{
    d->transacao([&](QSqlDatabase &db) {
        for (const ArquivoGuardado &a : arquivos) {
            QFile origem(a.caminho);
            QBuffer memoria(const_cast<QByteArray *>(&a.conteudo));
            QIODevice &fonte = a.caminho.isEmpty() ? static_cast<QIODevice &>(memoria) : origem;
            if (!fonte.open(QIODevice::ReadOnly))
                throw ErroEscrita(QStringLiteral("O servidor não conseguiu ler de volta o arquivo %1 que preparou: %2")
                                      .arg(a.nome, fonte.errorString()));
            // The parts go under a key no other request has; only the switch of the row
            // below touches what others may be writing, and it waits for them.
            const QString versao = QUuid::createUuid().toString(QUuid::WithoutBraces);
            qint64 tamanho = 0;
            for (int ordem = 0;; ++ordem) {
                const QByteArray parte = fonte.read(kTamanhoParte);
                if (parte.isEmpty())
                    break;
                tamanho += parte.size();
                executar(db,
                         "INSERT INTO arquivos_copias (dono, nome, versao, ordem, conteudo) VALUES (?, ?, ?, ?, ?)",
                         {dono, a.nome, versao, ordem, parte});
            }
            if (!fonte.atEnd())
                throw ErroEscrita(QStringLiteral("O servidor não conseguiu ler de volta o arquivo %1 que preparou: %2")
                                      .arg(a.nome, fonte.errorString()));
            executar(db,
                     "INSERT INTO arquivos (dono, nome, id_template, tamanho, momento, versao) VALUES (?, ?, ?, ?, ?, ?)"
                     " ON CONFLICT (dono, nome) DO UPDATE SET id_template = excluded.id_template,"
                     " tamanho = excluded.tamanho, momento = excluded.momento, versao = excluded.versao",
                     {dono, a.nome, a.idTemplate, tamanho, a.momento, versao});
            // The copies this one replaces. The row is ours until the end of the transaction, so
            // a request storing the same name waits here, then clears this copy in turn; a
            // copy another request has not committed yet is not seen.
            executar(db, "DELETE FROM arquivos_copias WHERE dono = ? AND nome = ? AND versao <> ?",
                     {dono, a.nome, versao});
        }
        return 0;
    });
}

bool Armazem::copiarArquivo(const QString &dono, const QString &nome, QIODevice &destino)
{
    QSqlDatabase db = d->conexao();
    // One read transaction that sees one moment of the store: a copy replaced meanwhile
    // stays readable to it until the end.
    if (!db.transaction())
        falhar(db, db.lastError());
    try {
        if (!d->sqlite)
            executar(db, "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        // The user's own file, else one stored before files had owners.
        QSqlQuery existe = executar(db,
                                    "SELECT versao FROM arquivos WHERE nome = ? AND dono IN (?, '')"
                                    " ORDER BY dono DESC",
                                    {nome, dono});
        if (!existe.next()) {
            db.rollback();
            return false;
        }
        const QString versao = existe.value(0).toString();
        existe.finish();
        // A part at a time, each fetched alone, so that no driver holds more than one.
        for (int ordem = 0;; ++ordem) {
            QSqlQuery parte = executar(db, "SELECT conteudo FROM arquivos_copias WHERE versao = ? AND ordem = ?",
                                       {versao, ordem});
            if (!parte.next())
                break;
            const QByteArray bytes = parte.value(0).toByteArray();
            if (destino.write(bytes) != bytes.size())
                throw ErroEscrita(QStringLiteral("O servidor não conseguiu copiar o arquivo %1 para enviá-lo: %2")
                                      .arg(nome, destino.errorString()));
        }
        db.commit();
        return true;
    } catch (...) {
        db.rollback();
        throw;
    }
}

std::optional<QByteArray> Armazem::arquivo(const QString &dono, const QString &nome)
{
    QByteArray bytes;
    QBuffer memoria(&bytes);
    memoria.open(QIODevice::WriteOnly);
    if (!copiarArquivo(dono, nome, memoria))
        return std::nullopt;
    return bytes;
}

QList<ArquivoGuardado> Armazem::arquivos(const QString &dono)
{
    QSqlDatabase db = d->conexao();
    // An old file of no one is listed unless the user has one of that name.
    QSqlQuery q = executar(db,
                           "SELECT nome, id_template, tamanho, momento FROM arquivos a WHERE dono = ?"
                           " OR (dono = '' AND NOT EXISTS (SELECT 1 FROM arquivos b WHERE b.dono = ?"
                           " AND b.nome = a.nome)) ORDER BY nome",
                           {dono, dono});
    QList<ArquivoGuardado> lista;
    while (q.next())
        lista.append(
            {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(), {}, {}});
    return lista;
}
