"""Shared by the server benchmarks: N clients, each on its own HTTP connection, repeat a
request for S seconds; the latencies of the good answers and the count of the others."""

import http.client
import threading
import time


def carregar(host, porta, clientes, segundos, pedir, preparar=None):
    """pedir(conexao, estado) -> True for a good answer; preparar(conexao) -> estado, once
    per client, before the clock starts. Returns (sorted latencies in seconds, errors,
    elapsed seconds)."""
    latencias, erros, trava = [], [0], threading.Lock()
    limites = {}

    def largar():
        limites["inicio"] = time.monotonic()
        limites["fim"] = limites["inicio"] + segundos

    # Every client ready (signed in), then the clock starts for all at once.
    prontos = threading.Barrier(clientes, action=largar)

    def cliente():
        conexao = http.client.HTTPConnection(host, porta, timeout=30)
        estado = preparar(conexao) if preparar else None
        prontos.wait()
        # The server may have closed a connection left idle while the others signed in.
        conexao.close()
        fim = limites["fim"]
        minhas, meus_erros = [], 0
        while time.monotonic() < fim:
            t = time.monotonic()
            try:
                ok = pedir(conexao, estado)
            except (OSError, http.client.HTTPException):
                ok = False
                conexao.close()
            if ok:
                minhas.append(time.monotonic() - t)
            else:
                meus_erros += 1
        with trava:
            latencias.extend(minhas)
            erros[0] += meus_erros

    linhas = [threading.Thread(target=cliente) for _ in range(clientes)]
    for linha in linhas:
        linha.start()
    for linha in linhas:
        linha.join()
    return sorted(latencias), erros[0], time.monotonic() - limites["inicio"]


def percentil(latencias, q):
    """In milliseconds."""
    return latencias[min(len(latencias) - 1, int(q * len(latencias)))] * 1000 if latencias else float("nan")
