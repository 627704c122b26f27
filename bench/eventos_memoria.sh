#!/usr/bin/env bash
# The event server's memory with the JSON form: a file of N MiB sent in base64 (refused
# by its template after decoding, then processed and stored), fetched back in base64 and as
# raw bytes, and sent raw; the server's peak for each step (VmHWM, reset before each). Then
# a small upload beside nine templates of 10 MiB: only the named one is fetched.
# Usage: bench/eventos_memoria.sh [MiB]   (default 256; up to 1023, the upload limit)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/bench/comum.sh"
build=$(construir plandora-servidor plandora-lote)
PLANDORA_SERVIDOR="$build/src/servidor/plandora-servidor" PLANDORA_LOTE="$build/src/lote/plandora-lote" \
  LC_ALL=C.UTF-8 /usr/bin/python3 "$raiz/bench/eventos_memoria.py" "$raiz" "${1:-256}"
