/*
 * Runs numbered blocks on std::async threads, each taking the next block number from a shared
 * atomic counter, so faster threads take more blocks. Exceptions are stored per block, and the
 * lowest failing number is kept atomically, so the exception rethrown does not depend on how
 * threads were scheduled.
 */
#include "processamento/paralelo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <thread>
#include <vector>

void ParaCadaBlocoEmParalelo(int quantos, const std::function<void(int)> &tarefa,
                             const std::function<void()> &esperando)
{
    if (quantos <= 0)
        return;
    // hardware_concurrency may report 0, hence the floor of 1; there are never more threads than
    // blocks.
    const int trabalhadores = std::clamp(int(std::thread::hardware_concurrency()), 1, quantos);
    std::atomic<int> proximo{0};
    std::atomic<int> primeiraFalha{quantos};
    std::vector<std::exception_ptr> falhas(static_cast<std::size_t>(quantos));
    const auto trabalhar = [&] {
        // A thread stops once its next number reaches the lowest failure so far. Lower blocks
        // still run, since one of them may fail too and take its place.
        for (int b = proximo++; b < quantos && b < primeiraFalha; b = proximo++) {
            try {
                tarefa(b);
            } catch (...) {
                falhas[std::size_t(b)] = std::current_exception();
                int atual = primeiraFalha;
                while (b < atual && !primeiraFalha.compare_exchange_weak(atual, b)) {
                }
            }
        }
    };
    std::vector<std::future<void>> threads;
    for (int t = 1; t < trabalhadores; ++t)
        threads.push_back(std::async(std::launch::async, trabalhar));
    if (esperando) {
        // The caller's thread reports progress instead of working.
        threads.push_back(std::async(std::launch::async, trabalhar));
        for (auto &t : threads)
            while (t.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                esperando();
    } else {
        trabalhar();
    }
    for (auto &t : threads)
        t.wait();
    if (primeiraFalha < quantos)
        std::rethrow_exception(falhas[std::size_t(primeiraFalha.load())]);
}
