/*
 * Gets the e-mail and password plandora-lote signs in with and installs that lookup as the source
 * the server session asks for. A value given on the command line or in the environment is used
 * first, and only the fields still empty are typed at the terminal. perguntar reads the
 * controlling terminal directly, so the prompt and the typed line never mix with data on standard
 * input and output. InstalarContaDoLote wraps the result as a ContaServidor that holds the
 * password's MD5, not its text.
 */
#include "lote/conta_lote.h"

#include "lote/lote_comum.h"
#include "servicos/biblioteca.h"

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A line typed on the terminal (not standard input, which may carry data); nullopt when
// there is no terminal. With semEco the typing is not shown.
std::optional<QString> perguntar(const QString &pergunta, bool semEco)
{
    // O_NOCTTY keeps the open from making this the controlling terminal; a process with no
    // terminal fails here and gets nullopt.
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    const QByteArray texto = pergunta.toUtf8();
    if (::write(tty, texto.constData(), size_t(texto.size())) < 0) {
        ::close(tty);
        return std::nullopt;
    }
    termios antes{};
    // Echo is turned off only when the current settings could be read, so that the same saved
    // settings can be put back afterwards.
    const bool mudou = semEco && tcgetattr(tty, &antes) == 0;
    if (mudou) {
        termios sem = antes;
        sem.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(tty, TCSAFLUSH, &sem);
    }
    QByteArray linha;
    char c = 0;
    // The line is read one byte at a time until a newline, end of file or an error, and is decoded
    // as UTF-8 only at the end, so multibyte characters stay whole.
    while (::read(tty, &c, 1) == 1 && c != '\n')
        linha.append(c);
    if (mudou) {
        tcsetattr(tty, TCSAFLUSH, &antes);
        // The Enter typed with echo off was not shown, so a newline is written to keep the next
        // output on a new line.
        [[maybe_unused]] const auto n = ::write(tty, "\n", 1);
    }
    ::close(tty);
    // A terminal that sends CR LF would otherwise leave the CR in the password.
    if (linha.endsWith('\r'))
        linha.chop(1);
    return QString::fromUtf8(linha);
}

} // namespace

std::optional<ContaDigitada> LerContaDoLote(const QString &emailDado)
{
    ContaDigitada conta;
    // An e-mail given on the command line takes precedence over PLANDORA_EMAIL.
    conta.email = emailDado.isEmpty() ? qEnvironmentVariable("PLANDORA_EMAIL") : emailDado;
    conta.senha = qEnvironmentVariable("PLANDORA_SENHA");
    if (conta.email.isEmpty()) {
        const auto email = perguntar(QStringLiteral("E-mail: "), false);
        if (!email) {
            escreverErro(QStringLiteral("Sem terminal para pedir a conta: defina PLANDORA_EMAIL e PLANDORA_SENHA."));
            return std::nullopt;
        }
        conta.email = *email;
    }
    if (conta.senha.isEmpty()) {
        const auto senha = perguntar(QStringLiteral("Senha de %1: ").arg(conta.email), true);
        if (!senha) {
            escreverErro(QStringLiteral("Sem terminal para pedir a senha: defina PLANDORA_SENHA."));
            return std::nullopt;
        }
        conta.senha = *senha;
    }
    return conta;
}

void InstalarContaDoLote()
{
    DefinirFonteContaServidor([]() -> std::optional<ContaServidor> {
        const std::optional<ContaDigitada> conta = LerContaDoLote();
        if (!conta)
            return std::nullopt;
        // The password is handed on only as its MD5 hash.
        return ContaServidor{conta->email, GerarMD5(conta->senha)};
    });
}
