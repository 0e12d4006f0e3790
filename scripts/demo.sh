#!/usr/bin/env bash
# Builds the demo municipality in demo/ (once; `make demo FORCE=1` rebuilds
# it), opens it exactly as the program does, then exports January and March
# for the town hall, consolidated.
set -uo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEMO="$ROOT/demo"
CLI="$ROOT/$BUILD/src/cli/sagres-export"

if [ ! -f "$DEMO/ARQ2014/ZELT2014.FDB" ] || [ -n "${FORCE:-}" ]; then
  "$ROOT/$BUILD/src/demo/sagres-demo" --out "$DEMO" --scale "${SCALE:-1}" --force || exit 1
fi
"$CLI" --ini-dir "$DEMO" --summary || exit 1

mkdir -p "$DEMO/saida"
status=0
for month in 1 3; do
  echo
  echo "== Exportação do mês $month =="
  "$CLI" --ini-dir "$DEMO" --month "$month" --entity 1 --out "$DEMO/saida" \
    --cpf-contador 111.444.777-35 --cpf-gestor 529.982.247-25 --on-question continue
  code=$?
  echo "sagres-export terminou com o código $code"
  # 0 written, 1 written with errors logged, 2 nothing to export
  if [ "$code" -gt 2 ]; then status=1; fi
  ls -l "$DEMO/saida/$month" 2>/dev/null
done
ls "$DEMO"/*.pdf >/dev/null 2>&1 && { echo; echo "Relatórios:"; ls -1 "$DEMO"/*.pdf; }
exit $status
