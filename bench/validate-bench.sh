#!/bin/bash
# Time and peak memory of reading a month back (sagres-validate) against the
# export that writes it (sagres-export, which reads its files back too).
#   bench/validate-bench.sh BUILD DEMO_FOLDER [MONTH] [RUNS]
# DEMO_FOLDER is made by build/src/demo/sagres-demo --out DIR --scale N.
set -u
BUILD=${1:?build folder}
DEMO=${2:?demo folder}
MONTH=${3:-6}
RUNS=${4:-3}
EXPORT=$BUILD/src/cli/sagres-export
VALIDATE=$BUILD/src/validate/cli/sagres-validate
OUT=$DEMO/saida-bench
mkdir -p "$OUT"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: >"$OUT/export.times"
: >"$OUT/validate.times"
for run in $(seq "$RUNS"); do
  /usr/bin/time -f "%e %M" -o "$OUT/t" "$EXPORT" --ini-dir "$DEMO" --month "$MONTH" --entity 1 --out "$OUT" \
    --cpf-contador 111.444.777-35 --cpf-gestor 529.982.247-25 --on-question continue >"$OUT/export.log" 2>&1
  code=$?
  tail -n 1 "$OUT/t" >>"$OUT/export.times"
  echo "run $run: export exit $code, $(tail -n 1 "$OUT/t" | awk '{printf "%s s, %d MiB", $1, $2/1024}')"
  /usr/bin/time -f "%e %M" -o "$OUT/t" "$VALIDATE" "$OUT/$MONTH" >"$OUT/findings.txt" 2>&1
  code=$?
  tail -n 1 "$OUT/t" >>"$OUT/validate.times"
  echo "run $run: sagres-validate exit $code, $(tail -n 1 "$OUT/t" | awk '{printf "%s s, %d MiB", $1, $2/1024}')"
done
sizes=$(for f in CadastrosAuxiliares LancamentosContabeis EmpenhoseRP; do
  [ -f "$OUT/$MONTH/$f.xml" ] && printf '%s %s MB, ' "$f" "$(awk -v b="$(stat -c %s "$OUT/$MONTH/$f.xml")" 'BEGIN{printf "%.1f", b/1e6}')"
done)
echo "month $MONTH of $DEMO: ${sizes%, }"
echo "export (writes and reads back), median of $RUNS: $(cut -d' ' -f1 "$OUT/export.times" | median) s, peak $(( $(cut -d' ' -f2 "$OUT/export.times" | median) / 1024 )) MiB"
echo "sagres-validate alone, median of $RUNS: $(cut -d' ' -f1 "$OUT/validate.times" | median) s, peak $(( $(cut -d' ' -f2 "$OUT/validate.times" | median) / 1024 )) MiB"
echo "findings: $(wc -l <"$OUT/findings.txt")"
