#include "servidor/conexao_armazem.h"

#include "servidor/status_http.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <mutex>

using banco::executar;
using banco::falhar;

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
    {
        // The web page's password-reset links: only a hash of each code.
        "CREATE TABLE redefinicoes_senha (codigo_hash VARCHAR(64) PRIMARY KEY,"
        " email_md5 VARCHAR(32) NOT NULL REFERENCES contas (email_md5),"
        " criado_em BIGINT NOT NULL, expira_em BIGINT NOT NULL, usado_em BIGINT)",
        "CREATE INDEX redefinicoes_por_conta ON redefinicoes_senha (email_md5)",
    },
};

// The key of the advisory lock the schema steps hold on PostgreSQL (any constant that no
// other lock of the database uses).
constexpr qint64 kChaveTravaEsquema = 0x506c616e646f7261; // "Plandora"

std::atomic<int> proximoArmazem{0};
constexpr qint64 kOciosidadeMs = 2000;

} // namespace

// A failed statement closes the connection, so the next use of this thread opens a fresh
// one: a database that restarted or a dropped link heals on the next request.
[[noreturn]] void banco::falhar(QSqlDatabase &db, const QSqlError &erro)
{
    db.close();
    // SQLite's SQLITE_FULL, PostgreSQL's disk_full: the server's disk, not the database's fault.
    if (erro.nativeErrorCode() == QLatin1String("13") || erro.nativeErrorCode() == QLatin1String("53100")
        || erro.text().contains(QLatin1String("disk is full")))
        throw ErroEscrita(QStringLiteral("O disco do servidor onde ficam os dados está cheio; nada foi gravado. "
                                         "Tente de novo mais tarde."));
    throw ErroArmazem(QStringLiteral("Falha no banco de dados: %1").arg(erro.text()));
}

QSqlQuery banco::executar(QSqlDatabase &db, const QString &sql, const QVariantList &valores)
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

bool CriarPastaPrivada(const QString &pasta)
{
    if (QDir(pasta).exists())
        return true;
    return QDir().mkpath(pasta)
           && QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
struct ConexaoArmazem::Impl {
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
                modoWal(db);
        }
        ultimoUso[nome] = agora;
        return db;
    }

    // The switch to WAL does not wait for a lock as statements do: while another instance
    // that starts on the same file holds it, it is tried again, for up to the busy time-out.
    static void modoWal(QSqlDatabase &db)
    {
        for (int tentativa = 0;; ++tentativa) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA journal_mode=WAL"))
                return;
            if (tentativa == 100)
                falhar(db, q.lastError());
            QThread::msleep(100);
        }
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

    void emTransacao(const std::function<void(QSqlDatabase &)> &corpo)
    {
        std::unique_lock<std::mutex> trava(escrita, std::defer_lock);
        if (sqlite)
            trava.lock();
        QSqlDatabase db = conexao();
        if (!db.transaction())
            falhar(db, db.lastError());
        try {
            corpo(db);
            if (!db.commit())
                falhar(db, db.lastError());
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
ConexaoArmazem::ConexaoArmazem(const QString &pastaDados, const QString &banco, Abertura abertura)
    : d(std::make_unique<Impl>())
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
ConexaoArmazem::~ConexaoArmazem() = default;

QString ConexaoArmazem::descricao() const
{
    if (d->sqlite)
        return QStringLiteral("SQLite em %1").arg(QDir(d->pasta).filePath("plandora.sqlite"));
    QUrl semSenha = d->url;
    semSenha.setPassword(QString());
    return QStringLiteral("PostgreSQL em %1").arg(semSenha.toString());
}

int ConexaoArmazem::versaoAtual() { return int(std::size(kMigracoes)); }

int ConexaoArmazem::versaoEsquema() { return d->versao(); }

bool ConexaoArmazem::sqlite() const { return d->sqlite; }

bool ConexaoArmazem::responde()
{
    try {
        QSqlDatabase db = d->conexao();
        QSqlQuery q = executar(db, "SELECT 1");
        return q.next();
    } catch (const std::exception &) {
        return false;
    }
}

QSqlDatabase ConexaoArmazem::conexao() { return d->conexao(); }

void ConexaoArmazem::emTransacao(const std::function<void(QSqlDatabase &)> &corpo) { d->emTransacao(corpo); }
