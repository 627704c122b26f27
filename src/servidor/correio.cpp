#include "servidor/correio.h"

#include "servidor/armazem.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QUuid>
#include <curl/curl.h>
#include <cstring>

namespace {

QString ambiente(const char *nome, const QString &padrao = {})
{
    const QString v = qEnvironmentVariable(nome);
    return v.isEmpty() ? padrao : v;
}

// A header value outside ASCII travels as an RFC 2047 encoded word.
QByteArray cabecalho(const QString &texto)
{
    bool ascii = true;
    for (QChar c : texto)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        return texto.toLatin1();
    return "=?UTF-8?B?" + texto.toUtf8().toBase64() + "?=";
}

struct Leitura {
    const QByteArray *dados;
    qsizetype posicao = 0;
};

size_t lerMensagem(char *destino, size_t tamanho, size_t quantos, void *usuario)
{
    auto *l = static_cast<Leitura *>(usuario);
    const size_t resta = size_t(l->dados->size() - l->posicao);
    const size_t n = std::min(resta, tamanho * quantos);
    std::memcpy(destino, l->dados->constData() + l->posicao, n);
    l->posicao += qsizetype(n);
    return n;
}

ResultadoEnvio enviarSmtp(const ConfiguracaoCorreio &cfg, const QString &para, const QByteArray &mensagem)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return {false, QStringLiteral("libcurl não pôde ser iniciada")};
    const QByteArray url = cfg.url.toUtf8();
    const QByteArray de = "<" + cfg.remetente.toUtf8() + ">";
    const QByteArray rcpt = "<" + para.toUtf8() + ">";
    const QByteArray usuario = cfg.usuario.toUtf8();
    const QByteArray senha = cfg.senha.toUtf8();
    curl_slist *destinatarios = curl_slist_append(nullptr, rcpt.constData());
    Leitura leitura{&mensagem};
    char erro[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY)); // STARTTLS when offered
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinatarios);
    if (!cfg.usuario.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, lerMensagem);
    curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);

    const CURLcode r = curl_easy_perform(curl);
    curl_slist_free_all(destinatarios);
    curl_easy_cleanup(curl);
    if (r != CURLE_OK)
        return {false,
                QStringLiteral("SMTP %1: %2").arg(cfg.url, QString::fromUtf8(*erro ? erro : curl_easy_strerror(r)))};
    return {true, QStringLiteral("SMTP %1").arg(cfg.url)};
}

ResultadoEnvio gravarNaCaixa(const ConfiguracaoCorreio &cfg, const QByteArray &mensagem)
{
    if (!CriarPastaPrivada(cfg.caixaDeSaida))
        return {false, QStringLiteral("não foi possível criar %1").arg(cfg.caixaDeSaida)};
    const QString nome = QStringLiteral("%1-%2.eml")
                             .arg(QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss"),
                                  QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString caminho = QDir(cfg.caixaDeSaida).filePath(nome);
    // The message reaches the disk before the name appears (flush first: a full disk shows
    // there, and commit alone may still give the file its name with nothing in it).
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(mensagem) != mensagem.size() || !arquivo.flush()
        || !arquivo.commit()) {
        const QString motivo = arquivo.errorString();
        arquivo.cancelWriting();
        return {false, QStringLiteral("não foi possível gravar %1: %2").arg(caminho, motivo)};
    }
    if (QFileInfo(caminho).size() != mensagem.size()) {
        QFile::remove(caminho);
        return {false, QStringLiteral("não foi possível gravar %1 inteiro").arg(caminho)};
    }
    return {true, caminho};
}

} // namespace

ConfiguracaoCorreio CorreioDoAmbiente(const QString &pastaDados)
{
    return {ambiente("PLANDORA_SMTP_URL"), ambiente("PLANDORA_SMTP_USUARIO"), ambiente("PLANDORA_SMTP_SENHA"),
            ambiente("PLANDORA_SMTP_REMETENTE", "plandora@localhost"), QDir(pastaDados).filePath("caixa-de-saida")};
}

QByteArray MontarMensagem(const QString &de, const QString &para, const QString &assunto, const QString &corpo)
{
    const QString data = QLocale::c().toString(QDateTime::currentDateTimeUtc(), "ddd, dd MMM yyyy HH:mm:ss +0000");
    QByteArray m;
    m += "From: Vexo Plandora <" + de.toUtf8() + ">\r\n";
    m += "To: <" + para.toUtf8() + ">\r\n";
    m += "Subject: " + cabecalho(assunto) + "\r\n";
    m += "Date: " + data.toLatin1() + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@plandora>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    QByteArray texto = corpo.toUtf8();
    texto.replace("\r\n", "\n");
    texto.replace("\n", "\r\n");
    m += texto;
    if (!m.endsWith("\r\n"))
        m += "\r\n";
    return m;
}

ResultadoEnvio EnviarEmail(const ConfiguracaoCorreio &cfg, const QString &para, const QString &assunto,
                           const QString &corpo)
{
    const QByteArray mensagem = MontarMensagem(cfg.remetente, para, assunto, corpo);
    return cfg.url.isEmpty() ? gravarNaCaixa(cfg, mensagem) : enviarSmtp(cfg, para, mensagem);
}
