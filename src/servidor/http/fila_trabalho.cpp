#include "servidor/http/fila_trabalho.h"

FilaTrabalho::FilaTrabalho(int threads, int limiteFila) : limiteFila_(limiteFila)
{
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { trabalhar(); });
}

FilaTrabalho::~FilaTrabalho()
{
    {
        std::lock_guard trava(trava_);
        encerrando_ = true;
    }
    temTarefa_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

bool FilaTrabalho::enfileirar(std::function<void()> tarefa)
{
    {
        std::lock_guard trava(trava_);
        if (int(fila_.size()) >= limiteFila_ || encerrando_)
            return false;
        fila_.push_back(std::move(tarefa));
    }
    temTarefa_.notify_one();
    return true;
}

int FilaTrabalho::pendentes()
{
    std::lock_guard trava(trava_);
    return int(fila_.size()) + emExecucao_;
}

void FilaTrabalho::trabalhar()
{
    for (;;) {
        std::function<void()> tarefa;
        {
            std::unique_lock trava(trava_);
            temTarefa_.wait(trava, [this] { return encerrando_ || !fila_.empty(); });
            if (fila_.empty())
                return;
            tarefa = std::move(fila_.front());
            fila_.pop_front();
            ++emExecucao_;
        }
        tarefa();
        std::lock_guard trava(trava_);
        --emExecucao_;
    }
}
