-- wrk: the one line the scripts beside this file end with, for bench/servidor_carga.py:
-- requests/s, p50 and p99 in ms, errors (failed connections, reads, writes, time-outs and
-- answers other than 2xx/3xx).
function done(resumo, latencia, pedidos)
  local erros = resumo.errors.connect + resumo.errors.read + resumo.errors.write + resumo.errors.timeout
                + resumo.errors.status
  io.write(string.format("RESULTADO %.1f %.2f %.2f %d\n", resumo.requests / (resumo.duration / 1e6),
                         latencia:percentile(50) / 1000, latencia:percentile(99) / 1000, erros))
end
