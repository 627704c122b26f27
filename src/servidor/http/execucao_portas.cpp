#include "servidor/http/execucao_portas.h"

#include "servidor/http/pasta_temporaria.h"
#include "servidor/registro.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Each connection is a descriptor, and so is each body on its way to disk.
void permitirMuitasConexoes()
{
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
        limite.rlim_cur = limite.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limite);
    }
}

std::optional<QByteArray> lerPem(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray pem = f.readAll();
    pem.append('\0'); // the library takes it as a C string
    return pem;
}

// Waits up to `ms` for SIGINT or SIGTERM; the signal, or 0.
int esperarSinal(const sigset_t &sinais, int ms)
{
    const timespec espera{ms / 1000, (ms % 1000) * 1000000L};
    const int sinal = sigtimedwait(&sinais, nullptr, &espera);
    return sinal > 0 ? sinal : 0;
}

} // namespace

int ExecutarPortas(std::vector<std::unique_ptr<PortaHttp>> &portas, const OpcoesExecucao &opcoes,
                   const std::function<void()> &aoIniciar)
{
    // The signals are taken here, by sigtimedwait, and by no other thread.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    permitirMuitasConexoes();

    QString erro;
    const QString temporaria = PrepararPastaTemporaria(erro);
    if (temporaria.isEmpty()) {
        Registrar(erro);
        return 1;
    }
    QByteArray certificado, chave;
    if (!opcoes.certificado.isEmpty()) {
        const auto c = lerPem(opcoes.certificado), k = lerPem(opcoes.chave);
        if (!c || !k) {
            Registrar(QStringLiteral("não foi possível ler %1").arg(!c ? opcoes.certificado : opcoes.chave));
            return 1;
        }
        certificado = *c;
        chave = *k;
    }
    for (auto &porta : portas) {
        if (!porta->iniciar(opcoes.endereco, certificado, chave, erro)) {
            Registrar(erro);
            return 1;
        }
    }
    aoIniciar();

    int sinal = 0;
    while ((sinal = esperarSinal(sinais, 500)) == 0)
        for (auto &porta : portas)
            porta->varrer();

    Registrar(QStringLiteral("parando (sinal %1): atendendo os pedidos em andamento").arg(sinal));
    for (auto &porta : portas)
        porta->pararDeAceitar();
    const auto prazo = std::chrono::steady_clock::now() + opcoes.prazoParada;
    const auto emAndamento = [&] {
        int n = 0;
        for (auto &porta : portas)
            n += porta->pedidosEmAndamento();
        return n;
    };
    // A second signal stops at once.
    while (emAndamento() > 0 && std::chrono::steady_clock::now() < prazo && esperarSinal(sinais, 20) == 0)
        for (auto &porta : portas)
            porta->varrer();

    bool ocupada = false;
    for (auto &porta : portas)
        ocupada = ocupada || porta->ocupada();
    if (ocupada) {
        // A handler still runs past the deadline: its connection cannot be closed under it,
        // and the process ends without waiting for it; the store's transactions keep the
        // data whole.
        Registrar(QStringLiteral("parado (%1 pedido(s) interrompido(s) no prazo)").arg(emAndamento()));
        QDir(temporaria).removeRecursively();
        std::fflush(nullptr);
        _exit(0);
    }
    const int restantes = emAndamento();
    for (auto &porta : portas)
        porta->encerrar();
    QDir(temporaria).removeRecursively();
    Registrar(restantes > 0 ? QStringLiteral("parado (%1 pedido(s) fechado(s) no prazo)").arg(restantes)
                            : QStringLiteral("parado"));
    return 0;
}
