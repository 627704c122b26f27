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

# Installs the Debian packages given that are missing.
instalar_pacotes() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
      || { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$p" >/dev/null; }
  done
}

# medir NAME COMMAND...: runs COMMAND three times (output discarded), prints the best
# wall time and its peak memory on standard error, and "seconds peak_KiB" on standard output.
medir() {
  local nome="$1"; shift
  local melhor="" saida tempo
  tempo=$(mktemp)
  for _ in 1 2 3; do
    /usr/bin/time -o "$tempo" -f '%e %M' "$@" > /dev/null 2>&1
    saida=$(tail -n 1 "$tempo")
    if [ -z "$melhor" ] || awk -v a="${saida%% *}" -v b="${melhor%% *}" 'BEGIN{exit !(a<b)}'; then melhor="$saida"; fi
  done
  rm -f "$tempo"
  printf '%-22s %8.2f s %10.1f MiB\n' "$nome" "${melhor%% *}" "$(awk -v k="${melhor##* }" 'BEGIN{print k/1024}')" >&2
  echo "$melhor"
}
