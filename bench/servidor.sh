#!/usr/bin/env bash
# plandora-servidor under load, measured with wrk: the template list of the data port with
# a session token, and the event port's upload + download mix; 8, 32 and 256 clients on
# kept-alive connections and on a new connection per request; SQLite, PostgreSQL, and two
# servers on one PostgreSQL behind HAProxy (docs/haproxy.cfg). Each cell prints requests/s,
# p50/p99 latency, errors and the servers' peak memory so far. First the Argon2id cost of
# one sign-in on its own (the price of a first request).
# Usage: bench/servidor.sh [--rapido] [segundos]   (--rapido: 32 clients only, 3 s a cell)
# PLANDORA_CENARIO=lista or envio+baixa measures that scenario alone.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
. "$raiz/bench/comum.sh"
rapido=""
if [ "${1:-}" = "--rapido" ]; then rapido=1; shift; fi
segundos="${1:-10}"
command -v wrk >/dev/null || { echo "wrk não está instalado (scripts/setup --testes)" >&2; exit 1; }
build=$(construir plandora-servidor bench_senhas)
"$build/bench/bench_senhas" 20
echo "Núcleos: $(nproc); carga da máquina: $(cut -d' ' -f1-3 /proc/loadavg)"

PLANDORA_SERVIDOR="$build/src/servidor/plandora-servidor" /usr/bin/python3 \
  "$raiz/bench/servidor_carga.py" "$raiz" "$segundos" "$rapido"
