# Shared by the benchmark scripts (sourced, not run).

# The reference customer CSV of N records (bench/dados/clientes_N.csv, made once from the
# shared generator in $PLANDORA_COMPARTILHADO, by default ../shared/bench); prints its path.
csv_referencia() {
  local raiz csv
  raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  csv="$raiz/bench/dados/clientes_$1.csv"
  mkdir -p "$raiz/bench/dados"
  [ -s "$csv" ] || python3 "${PLANDORA_COMPARTILHADO:-$raiz/../shared/bench}/gen_csv.py" "$1" "$csv"
  echo "$csv"
}

# construir TARGET...: builds the targets in Release into $PLANDORA_BUILD (default build/)
# and prints that folder. With PLANDORA_SEM_CONSTRUIR=1 nothing is built: the programs
# already there are timed as they are (another checkout's build, as bench/regressao.sh does).
construir() {
  local raiz pasta
  raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  pasta="${PLANDORA_BUILD:-$raiz/build}"
  if [ -z "${PLANDORA_SEM_CONSTRUIR:-}" ]; then
    cmake -S "$raiz" -B "$pasta" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$pasta" --target "$@" >/dev/null
  fi
  echo "$pasta"
}

# The reference records as a script of one INSERT statement each (the id as a number,
# every other value quoted), made once next to the CSV; prints its path.
sql_referencia() {
  local csv sql
  csv=$(csv_referencia "$1")
  sql="${csv%.csv}.sql"
  [ -s "$sql" ] || python3 - "$csv" "$sql" <<'EOF'
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as f, open(sys.argv[2], "w", encoding="utf-8", newline="\n") as o:
    leitor = csv.reader(f)
    colunas = ", ".join(next(leitor))
    citar = lambda v: "'" + v.replace("'", "''") + "'"
    for r in leitor:
        o.write("INSERT INTO clientes (%s) VALUES (%s, %s);\n" % (colunas, r[0], ", ".join(map(citar, r[1:]))))
EOF
  echo "$sql"
}

# json_referencia RECORDS MIB: the reference records as a JSON array of objects (numbers,
# texts, a boolean and a nested object, one per line) of about MIB MiB; prints its path.
json_referencia() {
  local csv json
  csv=$(csv_referencia "$1")
  json="${csv%.csv}_${2}mib.json"
  [ -s "$json" ] || python3 - "$csv" "$json" "$2" <<'EOF'
import csv, json, sys
limite = int(sys.argv[3]) * 1024 * 1024
with open(sys.argv[1], encoding="utf-8", newline="") as f, open(sys.argv[2], "w", encoding="utf-8", newline="\n") as o:
    leitor = csv.reader(f)
    next(leitor)
    escritos, separador = 2, "[\n"
    for id_, nome, cidade, uf, nasc, salario, email, obs in leitor:
        registro = {"id": int(id_), "nome": nome, "nascimento": nasc, "salario": float(salario.replace(",", ".")),
                    "ativo": int(id_) % 3 != 0, "endereco": {"cidade": cidade, "uf": uf}, "email": email, "obs": obs}
        linha = separador + json.dumps(registro, ensure_ascii=False)
        escritos += len(linha.encode("utf-8"))
        o.write(linha)
        separador = ",\n"
        if escritos >= limite:
            break
    o.write("\n]\n")
EOF
  echo "$json"
}

# The reference records as XML (one <cliente> element each), made once; prints its path.
xml_referencia() {
  local raiz csv
  raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  csv=$(csv_referencia "$1")
  [ -s "${csv%.csv}.xml" ] || python3 "$raiz/bench/gerar_xml.py" "$csv" "${csv%.csv}.xml"
  echo "${csv%.csv}.xml"
}

# Installs the Debian packages given that are missing.
instalar_pacotes() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
      || { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$p" >/dev/null; }
  done
}

# medir NAME COMMAND...: runs COMMAND three times (output discarded), prints the best
# wall time with its processor time (user + system) and peak memory on standard error, and
# "seconds peak_KiB cpu_seconds" on standard output.
medir() {
  local nome="$1"; shift
  local melhor="" saida tempo
  tempo=$(mktemp)
  for _ in 1 2 3; do
    /usr/bin/time -o "$tempo" -f '%e %M %U %S' "$@" > /dev/null 2>&1
    saida=$(tail -n 1 "$tempo" | awk '{ printf "%s %s %.2f", $1, $2, $3 + $4 }')
    if [ -z "$melhor" ] || awk -v a="${saida%% *}" -v b="${melhor%% *}" 'BEGIN{exit !(a<b)}'; then melhor="$saida"; fi
  done
  rm -f "$tempo"
  awk -v n="$nome" -v m="$melhor" 'BEGIN { split(m, x, " ");
    printf "%-22s %8.2f s %8.2f s cpu %10.1f MiB\n", n, x[1], x[3], x[2] / 1024 }' >&2
  echo "$melhor"
}
