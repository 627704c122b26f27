#pragma once
// Spreading independent blocks of work over every core.

#include <functional>

// Runs tarefa(b) for every b from 0 to quantos - 1, on as many threads as there are
// cores, and returns when all are done. The calling thread waits, calling esperando()
// now and then (for progress). If blocks throw, the exception of the lowest-numbered one
// is rethrown, after every thread has stopped; blocks after a failure may be skipped.
void ParaCadaBlocoEmParalelo(int quantos, const std::function<void(int bloco)> &tarefa,
                             const std::function<void()> &esperando = {});
