#include "servidor/configuracao.h"

#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>
#include <QUrl>
#include <utility>

namespace {

QString pastaPadrao()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    return QDir(base).filePath("vexo-plandora/servidor");
}

// Links must name a host the users can reach; a loopback or wildcard address is shown
// as localhost, any other as itself.
QString urlPadrao(const QString &endereco, int porta, bool tls)
{
    const QHostAddress a(endereco);
    QString host = endereco;
    if (a.isLoopback() || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6 || a == QHostAddress::Any)
        host = QStringLiteral("localhost");
    else if (a.protocol() == QAbstractSocket::IPv6Protocol)
        host = '[' + endereco + ']';
    return QStringLiteral("%1://%2:%3").arg(tls ? u"https" : u"http", host).arg(porta);
}

// A whole number of the environment within [minimo, maximo], else an error text.
template <typename T>
void numeroDoAmbiente(const char *nome, T &valor, T minimo, T maximo, QString &erro)
{
    const QString texto = qEnvironmentVariable(nome);
    if (texto.isEmpty() || !erro.isEmpty())
        return;
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok || n < minimo || n > maximo)
        erro = QStringLiteral("%1 deve ser um número inteiro de %2 a %3.").arg(QLatin1String(nome)).arg(minimo).arg(maximo);
    else
        valor = T(n);
}

} // namespace

Configuracao LerConfiguracao(const QStringList &argumentos)
{
    Configuracao c;
    c.dados = pastaPadrao();
    c.banco = qEnvironmentVariable("PLANDORA_BANCO");
    const QString validade = qEnvironmentVariable("PLANDORA_VALIDADE_ATIVACAO");
    if (!validade.isEmpty()) {
        bool ok = false;
        c.validadeCodigo = validade.toLongLong(&ok);
        if (!ok || c.validadeCodigo < 0)
            c.erro = QStringLiteral("PLANDORA_VALIDADE_ATIVACAO deve ser um número de segundos.");
    }
    numeroDoAmbiente<qint64>("PLANDORA_VALIDADE_SESSAO", c.validadeSessao, 1, 30LL * 86400, c.erro);
    numeroDoAmbiente<int>("PLANDORA_FALHAS_LOGIN", c.falhasLogin, 1, 1000000, c.erro);
    numeroDoAmbiente<qint64>("PLANDORA_JANELA_FALHAS", c.janelaFalhas, 1, 86400, c.erro);
    numeroDoAmbiente<int>("PLANDORA_CADASTROS_POR_HORA", c.cadastrosPorHora, 0, 1000000, c.erro);
    for (qsizetype i = 0; i < argumentos.size() && c.erro.isEmpty(); ++i) {
        const QString &a = argumentos[i];
        const bool opcao = a.startsWith("--");
        if (!opcao) {
            c.comando.append(a);
            continue;
        }
        if (a == u"--verificar") {
            c.verificar = true;
            continue;
        }
        if (a == u"--sem-tls") {
            c.semTls = true;
            continue;
        }
        if (i + 1 >= argumentos.size()) {
            c.erro = QStringLiteral("Falta o valor de %1.").arg(a);
            break;
        }
        const QString valor = argumentos[++i];
        if (a == u"--endereco")
            c.endereco = valor;
        else if (a == u"--porta-usuario" || a == u"--porta-dados" || a == u"--porta-eventos" || a == u"--porta-web") {
            bool ok = false;
            int &porta = a == u"--porta-usuario" ? c.porta
                         : a == u"--porta-dados" ? c.portaDados
                         : a == u"--porta-web"   ? c.portaWeb
                                                 : c.portaEventos;
            porta = valor.toInt(&ok);
            if (!ok || porta < 0 || porta > 65535)
                c.erro = QStringLiteral("Porta inválida: %1.").arg(valor);
        } else if (a == u"--limite-upload") {
            bool ok = false;
            c.limiteUpload = valor.toLongLong(&ok);
            if (!ok || c.limiteUpload < 1 || c.limiteUpload > 1024LL * 1024 * 1024)
                c.erro = QStringLiteral("Limite de upload inválido: %1 (bytes, de 1 a 1073741824).").arg(valor);
        } else if (a == u"--conexoes-por-endereco") {
            bool ok = false;
            c.conexoesPorEndereco = valor.toInt(&ok);
            if (!ok || c.conexoesPorEndereco < 0 || c.conexoesPorEndereco > 100000)
                c.erro = QStringLiteral("Número de conexões por endereço inválido: %1 (de 0 a 100000).").arg(valor);
        } else if (a == u"--proxies-confiaveis") {
            c.proxiesConfiaveis.ler(valor, c.erro);
        } else if (a == u"--dados")
            c.dados = valor;
        else if (a == u"--certificado")
            c.certificado = valor;
        else if (a == u"--chave")
            c.chave = valor;
        else if (a == u"--banco")
            c.banco = valor;
        else if (a == u"--url-publica") {
            c.urlPublica = valor.endsWith('/') ? valor.chopped(1) : valor;
            const QUrl url(c.urlPublica, QUrl::StrictMode);
            if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()
                || url.hasQuery() || url.hasFragment())
                c.erro = QStringLiteral("URL pública inválida: %1 (use http://maquina:porta).").arg(valor);
        } else
            c.erro = QStringLiteral("Opção desconhecida: %1.").arg(a);
    }
    if (c.erro.isEmpty() && c.verificar && !c.comando.isEmpty())
        c.erro = QStringLiteral("--verificar não se combina com um comando.");
    if (c.erro.isEmpty() && !c.comando.isEmpty()) {
        const QString &cmd = c.comando.first();
        const bool certo = (cmd == u"ativar" && c.comando.size() == 2) || (cmd == u"usuarios" && c.comando.size() == 1)
                           || (cmd == u"template" && c.comando.size() == 4 && c.comando[1] == u"dono");
        if (!certo)
            c.erro = QStringLiteral("Comando desconhecido: %1.").arg(c.comando.join(' '));
    }
    // Two services on one port would share its connections (or the second would not start).
    for (const auto &[a, b] : {std::pair{c.porta, c.portaDados}, std::pair{c.porta, c.portaEventos},
                               std::pair{c.portaDados, c.portaEventos}, std::pair{c.portaWeb, c.porta},
                               std::pair{c.portaWeb, c.portaDados}, std::pair{c.portaWeb, c.portaEventos}})
        if (c.erro.isEmpty() && a != 0 && a == b)
            c.erro =
                QStringLiteral("A porta %1 foi dada a dois serviços; cada serviço precisa de uma porta sua.").arg(a);
    if (c.erro.isEmpty() && QHostAddress(c.endereco).isNull())
        c.erro = QStringLiteral("Endereço inválido: %1 (use um endereço IP).").arg(c.endereco);
    if (c.erro.isEmpty() && c.certificado.isEmpty() != c.chave.isEmpty())
        c.erro = QStringLiteral("--certificado e --chave vão juntos.");
    // Passwords and files would cross the network in the clear.
    if (c.erro.isEmpty() && c.certificado.isEmpty() && !c.semTls && !QHostAddress(c.endereco).isLoopback()
        && c.comando.isEmpty() && !c.verificar)
        c.erro = QStringLiteral("Sem TLS o servidor só escuta no próprio computador (127.0.0.1 ou ::1). Para %1, dê "
                                "--certificado e --chave, ou --sem-tls se outra camada cifra a rede.")
                     .arg(c.endereco);
    if (c.urlPublica.isEmpty())
        c.urlPublica = urlPadrao(c.endereco, c.porta, !c.certificado.isEmpty());
    return c;
}

QString TextoAjuda()
{
    return QStringLiteral(
        "Uso: plandora-servidor [opções]            serve o serviço de usuários e o de dados\n"
        "     plandora-servidor [opções] ativar EMAIL   ativa uma conta à mão\n"
        "     plandora-servidor [opções] usuarios       lista as contas\n"
        "     plandora-servidor [opções] template dono ID EMAIL   dá um dono a um template\n"
        "     plandora-servidor [opções] --verificar    confere o armazém e termina\n"
        "     plandora-servidor --help | --version\n"
        "\n"
        "Opções:\n"
        "  --endereco IP        endereço em que escuta (padrão 127.0.0.1)\n"
        "  --porta-usuario N    porta do serviço de usuários (padrão 8137)\n"
        "  --porta-dados N      porta do servidor de dados, a tabela de templates (padrão 8135)\n"
        "  --porta-eventos N    porta dos eventos: envio, lista e download de arquivos (padrão 8136)\n"
        "  --porta-web N        porta da página web para quem envia arquivos (padrão 8138)\n"
        "  --limite-upload N    maior arquivo aceito no envio, em bytes (padrão 268435456, 256 MiB)\n"
        "  --conexoes-por-endereco N  conexões abertas de um mesmo endereço, em cada porta\n"
        "                       (padrão 64; 0: sem limite, atrás de um balanceador)\n"
        "  --proxies-confiaveis LISTA  endereços ou redes (127.0.0.1,10.0.0.0/8) dos\n"
        "                       balanceadores cujo X-Forwarded-For diz quem é o cliente, para\n"
        "                       os limites de senhas erradas e de cadastros (padrão: nenhum)\n"
        "  --dados PASTA        pasta do banco SQLite e da caixa de saída\n"
        "  --banco URL          PostgreSQL: postgresql://usuario:senha@maquina:porta/banco\n"
        "  --url-publica URL    início dos links enviados (padrão http://localhost:PORTA, ou\n"
        "                       https:// com TLS)\n"
        "  --certificado ARQ    certificado em PEM (com a cadeia): todas as portas em HTTPS\n"
        "  --chave ARQ          chave privada do certificado, em PEM\n"
        "  --sem-tls            aceita escutar fora do próprio computador sem TLS (avisa ao iniciar)\n"
        "  --verificar          confere se o armazém responde e se o esquema está em dia;\n"
        "                       termina com 0, ou com 1 e o motivo\n"
        "  --help, -h           mostra este texto\n"
        "  --version            mostra a versão\n"
        "\n"
        "Ambiente:\n"
        "  PLANDORA_BANCO           como --banco, sem pôr a senha na linha de comando\n"
        "  PLANDORA_SMTP_URL        smtp://maquina:porta ou smtps://maquina:porta; sem ela,\n"
        "                           os e-mails vão para caixa-de-saida/ na pasta de dados\n"
        "  PLANDORA_SMTP_USUARIO, PLANDORA_SMTP_SENHA   login no servidor SMTP\n"
        "  PLANDORA_SMTP_REMETENTE  remetente dos e-mails (padrão plandora@localhost)\n"
        "  PLANDORA_VALIDADE_ATIVACAO  segundos de validade do link de ativação (padrão 172800)\n"
        "  PLANDORA_VALIDADE_SESSAO    segundos de uma sessão sem uso (padrão 28800)\n"
        "  PLANDORA_FALHAS_LOGIN       senhas erradas de uma conta, de um endereço, antes da espera\n"
        "                              (padrão 10)\n"
        "  PLANDORA_JANELA_FALHAS      segundos em que as falhas contam e da espera (padrão 900)\n"
        "  PLANDORA_CADASTROS_POR_HORA cadastros por endereço por hora (padrão 20)\n"
        "\n"
        "SIGTERM ou SIGINT: o servidor deixa de aceitar conexões, responde aos pedidos em\n"
        "andamento por até 10 segundos, fecha o resto e termina com 0.\n");
}
