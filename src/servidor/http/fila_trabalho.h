#pragma once
// A fixed set of threads for the work that blocks (password hashing, the database, the
// processing of an upload), so that the threads that move bytes never wait on it. The
// queue is bounded: a full one refuses new work at once instead of piling it up.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FilaTrabalho {
public:
    FilaTrabalho(int threads, int limiteFila);
    ~FilaTrabalho(); // runs what is queued, then joins the threads
    FilaTrabalho(const FilaTrabalho &) = delete;
    FilaTrabalho &operator=(const FilaTrabalho &) = delete;

    // False when the queue is full (nothing was queued).
    bool enfileirar(std::function<void()> tarefa);
    // Tasks queued or running.
    int pendentes();

private:
    void trabalhar();

    std::mutex trava_;
    std::condition_variable temTarefa_;
    std::deque<std::function<void()>> fila_;
    int emExecucao_ = 0;
    int limiteFila_;
    bool encerrando_ = false;
    std::vector<std::thread> threads_;
};
