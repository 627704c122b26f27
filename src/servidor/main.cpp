// plandora-servidor: the user service of Vexo Plandora, and the operator commands on its store.

#include "servidor/armazem.h"
#include "servicos/biblioteca.h"
#include "layout/configuracoes_formato.h"
#include "servidor/configuracao.h"
#include "servidor/correio.h"
#include "servidor/senhas.h"
#include "servidor/servico_usuario.h"
#include "servidor/servidor_http.h"
#include "servidor/verificacao.h"
#include "servidor/http/porta_http.h"
#include "servidor/web/servico_web.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QUrl>
#include <curl/curl.h>
#include <cstdio>
#include <malloc.h>
#include <sys/stat.h>

namespace {

// Writes the text as UTF-8 and flushes at once, so each message is out before the caller returns
// an exit code or moves on, on stdout and stderr alike.
void escrever(FILE *saida, const QString &texto)
{
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), saida);
    std::fflush(saida);
}

int ativar(Armazem &armazem, const QString &email)
{
    QString md5 = GerarMD5(email);
    if (!armazem.conta(md5)) {
        // The operator may type the address without the blanks or capitals the user typed.
        QStringList achados;
        for (const ResumoConta &c : armazem.contas())
            if (c.email.trimmed().compare(email.trimmed(), Qt::CaseInsensitive) == 0)
                achados.append(c.email);
        if (achados.size() != 1) {
            escrever(stderr,
                     achados.isEmpty()
                         ? QStringLiteral("Não há conta para %1.\n").arg(email)
                         : QStringLiteral("Mais de uma conta parecida com %1; digite o e-mail exato.\n").arg(email));
            return 1;
        }
        // The digest is taken again from the stored address, character for character, because that
        // is what keys the account.
        md5 = GerarMD5(achados.first());
    }
    armazem.ativar(md5, QDateTime::currentSecsSinceEpoch());
    escrever(stdout, QStringLiteral("Conta ativada: %1\n").arg(email));
    return 0;
}

// Gives a template to an account. It returns 2 for an ID that is not a whole number of at least 1,
// the same code as a bad command line, and 1 when the account or the template does not exist.
// Unlike ativar, the address must match exactly, with no trimmed or case-blind fallback.
int darDono(Armazem &armazem, const QString &id, const QString &email)
{
    bool numero = false;
    const qint64 n = id.toLongLong(&numero);
    const auto conta = armazem.conta(GerarMD5(email));
    // "abc", "0" and "-3" all fail here. The account lookup above has already run, but the ID
    // error is reported first.
    if (!numero || n < 1) {
        escrever(stderr, QStringLiteral("ID de template inválido: %1.\n").arg(id));
        return 2;
    }
    if (!conta) {
        escrever(stderr, QStringLiteral("Não há conta para %1 (digite o e-mail exato).\n").arg(email));
        return 1;
    }
    if (!armazem.definirDonoTemplate(n, conta->emailMd5)) {
        escrever(stderr, QStringLiteral("Não há template de ID %1.\n").arg(n));
        return 1;
    }
    // Shows the address as stored, which can differ from what was typed only in the case the
    // digest ignores.
    escrever(stdout, QStringLiteral("O template %1 agora é de %2.\n").arg(n).arg(conta->email));
    return 0;
}

// Prints a tab-separated table: a header, then one line per account, with the creation time in UTC
// ISO form. The first arg fills %1 to %3 and the second fills %4 with the processing count.
int listar(Armazem &armazem)
{
    QString texto = QStringLiteral("e-mail\tsituação\tcriada em\tprocessamentos\n");
    for (const ResumoConta &c : armazem.contas())
        texto += QStringLiteral("%1\t%2\t%3\t%4\n")
                     .arg(c.email, c.ativa ? QStringLiteral("ativa") : QStringLiteral("inativa"),
                          QDateTime::fromSecsSinceEpoch(c.criadaEm, Qt::UTC).toString(Qt::ISODate))
                     .arg(c.movimentos);
    escrever(stdout, texto);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The store, its journal, the outbox and the temporary files of uploads hold digests,
    // links and customers' data: only this user reads them, whatever the folders' modes.
    umask(0077);
    // Many threads allocate here (the ports' event threads and workers, the run's block
    // threads), and each would get a memory arena of its own that keeps what a large upload
    // once used: two arenas keep the resident size near what the requests in flight need.
    mallopt(M_ARENA_MAX, 2);
    QCoreApplication app(argc, argv);
    UsarPortuguesSemLocale();
    // Drops the program's own name, so only the operator's arguments are checked.
    QStringList argumentos = app.arguments().mid(1);
    // Help and version are answered before the configuration is read, so they work even alongside
    // arguments LerConfiguracao would reject.
    if (argumentos.contains("--help") || argumentos.contains("-h")) {
        escrever(stdout, TextoAjuda());
        return 0;
    }
    if (argumentos.contains("--version")) {
        escrever(stdout, QStringLiteral("plandora-servidor " PLANDORA_VERSAO "\n"));
        return 0;
    }
    const Configuracao cfg = LerConfiguracao(argumentos);
    if (!cfg.erro.isEmpty()) {
        escrever(stderr, cfg.erro + "\n" + TextoAjuda());
        return 2;
    }
    // Verification only reports on the store and exits: 0 when it is sound, 1 otherwise. It never
    // reaches the try below.
    if (cfg.verificar) {
        const Verificacao v = VerificarArmazem(cfg.dados, cfg.banco);
        escrever(stdout, QStringLiteral("plandora-servidor: %1\n").arg(v.texto));
        return v.ok ? 0 : 1;
    }
    // Any std::exception from here on, including one from opening the store, ends with its message
    // and exit code 1.
    try {
        IniciarSenhas();
        // libcurl requires its global setup before any other thread exists; here it runs before
        // the store, the services or any port start theirs.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Armazem armazem(cfg.dados, cfg.banco);
        // An operator command runs against the store and its result is the exit code. Any command
        // other than ativar and template lists the accounts. The at() indices presume the command
        // list holds those entries.
        if (!cfg.comando.isEmpty()) {
            const QString &cmd = cfg.comando.first();
            return cmd == u"ativar"     ? ativar(armazem, cfg.comando.at(1))
                   : cmd == u"template" ? darDono(armazem, cfg.comando.at(2), cfg.comando.at(3))
                                        : listar(armazem);
        }

        // The services below hold references to the store and to each other, and they live in this
        // scope until Servir returns, so they outlive every request Servir handles.
        ConfiguracaoServico servicoCfg;
        servicoCfg.urlPublica = cfg.urlPublica;
        servicoCfg.validadeCodigo = cfg.validadeCodigo;
        servicoCfg.correio = CorreioDoAmbiente(cfg.dados);
        LimitesAcesso limites;
        limites.validadeSessao = cfg.validadeSessao;
        limites.falhasPermitidas = cfg.falhasLogin;
        limites.janelaFalhas = cfg.janelaFalhas;
        limites.cadastrosPorHora = cfg.cadastrosPorHora;
        ControleAcesso acesso(armazem, limites);
        ServicoUsuario servico(armazem, acesso, servicoCfg);
        ServicoDados dados(armazem);
        ServicoEventos eventos(armazem, armazem, cfg.limiteUpload);

        ConfiguracaoWeb webCfg;
        QUrl urlWeb(cfg.urlPublica);
        urlWeb.setPort(cfg.portaWeb);
        webCfg.urlWeb = urlWeb.toString();
        webCfg.correio = servicoCfg.correio;
        webCfg.limiteUpload = cfg.limiteUpload;
        webCfg.validadeSessao = cfg.validadeSessao;
        webCfg.tempoLimite = PoliticaConexoes().pedidoSegundos; // what the page tells its users
        ServicoWeb web(armazem, acesso, servico, eventos, webCfg);

        OpcoesHttp http;
        http.portaWeb = cfg.portaWeb;
        http.web = &web;
        http.endereco = cfg.endereco;
        http.porta = cfg.porta;
        http.urlPublica = cfg.urlPublica;
        http.portaDados = cfg.portaDados;
        http.portaEventos = cfg.portaEventos;
        http.limiteUpload = cfg.limiteUpload;
        http.conexoesPorEndereco = cfg.conexoesPorEndereco;
        http.proxiesConfiaveis = cfg.proxiesConfiaveis;
        http.certificado = cfg.certificado;
        http.chave = cfg.chave;
        // Used only in the startup line below. TLS is on exactly when a certificate was
        // configured.
        const QString esquema = cfg.certificado.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
        // Names where e-mails go: the SMTP URL when one is set, otherwise the outbox folder under
        // the data directory.
        const QString correio = servicoCfg.correio.url.isEmpty()
                                    ? QStringLiteral("caixa de saída %1").arg(servicoCfg.correio.caixaDeSaida)
                                    : QStringLiteral("SMTP %1").arg(servicoCfg.correio.url);
        // Servir's result becomes the exit code. The lambda captures by reference, which holds
        // because Servir returns before this scope ends.
        return Servir(servico, dados, eventos, acesso, armazem, http, [&] {
            // A literal IPv6 address is bracketed for the URL form: "::1" becomes "[::1]".
            const QString host = esquema + "://" + (cfg.endereco.contains(':') ? '[' + cfg.endereco + ']' : cfg.endereco);
            // Warns only for plain HTTP off loopback. A host name also warns, since QHostAddress
            // parses only literal addresses and gives a null address for a name, which is not
            // loopback.
            if (cfg.certificado.isEmpty() && !QHostAddress(cfg.endereco).isLoopback())
                escrever(stderr, QStringLiteral("plandora-servidor: AVISO: sem TLS em %1 (--sem-tls): senhas, sessões e "
                                                "arquivos passam pela rede sem cifra.\n")
                                     .arg(cfg.endereco));
            // Each arg call fills the lowest placeholders still left: %1–%3, then %4 the port, %5
            // the endpoint path, %6–%7 the version and public URL, %8 and %9 the data port and
            // path, %10 the events port, and %11–%12 the events path and web URL.
            escrever(stderr, QStringLiteral(
                                 "plandora-servidor %6: armazém %1; e-mails: %2; serviço de usuários em %3:%4%5"
                                 " (links e WSDL com %7); dados em %3:%8%9; eventos em %3:%10%11; página web em %12\n")
                                 .arg(armazem.descricao(), correio, host)
                                 .arg(cfg.porta)
                                 .arg(CaminhoEndpoint())
                                 .arg(QStringLiteral(PLANDORA_VERSAO), cfg.urlPublica)
                                 .arg(cfg.portaDados)
                                 .arg(CaminhoDados())
                                 .arg(cfg.portaEventos)
                                 .arg(CaminhoEventos(), webCfg.urlWeb));
        });
    } catch (const std::exception &e) {
        // The exception's text is taken as UTF-8; exit code 1, as for any failed command.
        escrever(stderr, QStringLiteral("plandora-servidor: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
