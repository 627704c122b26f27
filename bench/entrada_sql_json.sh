#!/usr/bin/env bash
# Times `plandora-lote grade` on a script of 1,000,000 INSERT statements and on a 100 MB
# JSON array of objects, both made from the shared reference customer file, side by side
# with peers doing the same job: SQLite reading the script into a table and printing its
# rows, Miller turning the JSON into one JSON line per record, and jq flattening every
# record into an array of texts (nested values as JSON text), as the grid does. Prints
# wall time, peak memory and the ratios.
#   bench/entrada_sql_json.sh [RECORDS [JSON_MIB]]     (default 1000000 100)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
registros="${1:-1000000}"
mib="${2:-100}"
dados="$raiz/bench/dados"
mkdir -p "$dados"

. "$raiz/bench/comum.sh"
instalar_pacotes miller jq sqlite3 time python3

sql=$(sql_referencia "$registros")
json=$(json_referencia "$registros" "$mib")
lote="$(construir plandora-lote)/src/lote/plandora-lote"
export PLANDORA_DOCUMENTOS="$dados"

tamanho() { stat -c %s "$1"; }
proporcoes() { # proporcoes NOSSO TAMANHO NOME PAR...   (each PAR "name seconds peak")
  local nosso="$1" bytes="$2"; shift 2
  for par in "$@"; do
    awk -v n="$nosso" -v p="${par#* }" -v nome="${par%% *}" 'BEGIN {
      split(n, a, " "); split(p, b, " "); printf "%s / plandora-lote: %.1fx\n", nome, b[1] / a[1] }'
  done
  awk -v n="$nosso" -v t="$bytes" 'BEGIN { split(n, a, " "); printf "plandora-lote peak memory: %.2fx the file size\n", a[2] * 1024 / t }'
}

printf 'SQL: %s (%d statements, %.1f MiB); best of 3 runs\n' "$sql" "$registros" "$(awk -v b="$(tamanho "$sql")" 'BEGIN{print b/1048576}')"
nosso=$(medir "plandora-lote" "$lote" grade "$sql")
sqlite=$(medir "sqlite3" sqlite3 :memory: \
  "CREATE TABLE clientes (id, nome, cidade, uf, nascimento, salario, email, obs);" \
  ".read $sql" ".mode json" "SELECT * FROM clientes;")
proporcoes "$nosso" "$(tamanho "$sql")" "sqlite3 $sqlite"

echo
registrosJson=$(grep -c '^{' "$json" || true)
printf 'JSON: %s (%d objects, %.1f MiB); best of 3 runs\n' "$json" "$registrosJson" "$(awk -v b="$(tamanho "$json")" 'BEGIN{print b/1048576}')"
nosso=$(medir "plandora-lote" "$lote" grade "$json")
mlr=$(medir "miller" mlr --ijson --ojsonl cat "$json")
jq=$(medir "jq" jq -c '.[] | [.[] | if type == "string" then . else tojson end]' "$json")
proporcoes "$nosso" "$(tamanho "$json")" "miller $mlr" "jq $jq"
