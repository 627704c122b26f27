// What one sign-in costs the server: Argon2id at libsodium's interactive limits, the
// digest made at sign-up and the check made at every sign-in (bench_senhas [vezes]).

#include "servidor/senhas.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int vezes = argc > 1 ? std::atoi(argv[1]) : 20;
    IniciarSenhas();
    const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef");
    QElapsedTimer t;
    t.start();
    QByteArray guardada;
    for (int i = 0; i < vezes; ++i)
        guardada = ProtegerSenha(digest);
    const double proteger = double(t.nsecsElapsed()) / 1e6 / vezes;
    t.restart();
    for (int i = 0; i < vezes; ++i)
        if (!ConferirSenha(guardada, digest))
            return 1;
    const double conferir = double(t.nsecsElapsed()) / 1e6 / vezes;
    std::printf("Argon2id interativo (64 MiB, 2 passagens), uma thread, %d vezes:\n"
                "  cadastro (crypto_pwhash_str):          %.1f ms\n"
                "  entrada  (crypto_pwhash_str_verify):   %.1f ms\n",
                vezes, proteger, conferir);
    return 0;
}
