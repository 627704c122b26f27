-- wrk: the event port's upload + download mix with a session token (PLANDORA_TOKEN) and
-- a template (PLANDORA_TEMPLATE): in turn, a small file sent as the raw body (each wrk
-- thread under its own name) and the stored base.csv fetched as raw bytes.
local contador = 0
local proximo = 0

function setup(thread)
  contador = contador + 1
  thread:set("id", contador)
end

function init(argumentos)
  corpo = ""
  for i = 1, 200 do
    corpo = corpo .. i .. ",nome " .. i .. "\r\n"
  end
  corpo = "id,nome\r\n" .. corpo
end

function request()
  proximo = proximo + 1
  local cabecalhos = {["Authorization"] = "Bearer " .. os.getenv("PLANDORA_TOKEN")}
  if proximo % 2 == 1 then
    cabecalhos["Content-Type"] = "application/octet-stream"
    return wrk.format("POST", "/eventos/SendReplicationFile?Arquivo=b" .. id .. ".csv&IdTemplate="
                      .. os.getenv("PLANDORA_TEMPLATE"), cabecalhos, corpo)
  end
  cabecalhos["Content-Type"] = "application/json"
  cabecalhos["Accept"] = "application/octet-stream"
  return wrk.format("POST", "/eventos/DownloadFile", cabecalhos, '{"Arquivo": "base.csv"}')
end

dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "servidor_resumo.lua")
