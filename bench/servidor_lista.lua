-- wrk: the template list of the data port with a session token (PLANDORA_TOKEN); with
-- PLANDORA_NOVA_CONEXAO=1 every request comes on a new connection.
wrk.method = "POST"
wrk.body = '{"sql": "select * from template"}'
wrk.headers["Content-Type"] = "application/json; charset=utf-8"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("PLANDORA_TOKEN")
if os.getenv("PLANDORA_NOVA_CONEXAO") == "1" then
  wrk.headers["Connection"] = "close"
end

dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "servidor_resumo.lua")
