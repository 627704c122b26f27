-- wrk: the template list of the data port with a session token (PLANDORA_TOKEN); with
-- PLANDORA_NOVA_CONEXAO=1 every request comes on a new connection.
wrk.method = "POST"
wrk.body = '{"sql": "select * from template"}'
wrk.headers["Content-Type"] = "application/json; charset=utf-8"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("PLANDORA_TOKEN")
if os.getenv("PLANDORA_NOVA_CONEXAO") == "1" then
  wrk.headers["Connection"] = "close"
end

-- One line for the caller: requests/s, p50 and p99 in ms, errors.
function done(resumo, latencia, pedidos)
  local erros = resumo.errors.connect + resumo.errors.read + resumo.errors.write + resumo.errors.timeout
                + resumo.errors.status
  io.write(string.format("RESULTADO %.1f %.2f %.2f %d\n", resumo.requests / (resumo.duration / 1e6),
                         latencia:percentile(50) / 1000, latencia:percentile(99) / 1000, erros))
end
