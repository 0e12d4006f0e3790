#!/bin/bash
# How long Ctrl+C takes to end an export: the time from SIGINT to the end of
# sagres-export, for runs of the demo town hall through the Firebird server,
# half of them stopped at a random moment of a free run, half at a random
# moment while the run waits on rows another transaction (isql-fb) keeps
# locked: DESCON, whose bank fields check C17 fills in one block, or
# SAGRES_FORNECEDOR, where January's suppliers are recorded in blocks.
#
#   bench/stop-bench.sh BUILD DEMO [ROUNDS] [MONTH]
#
# DEMO comes from build/src/demo/sagres-demo --out DIR [--scale N]. Each
# round starts from a fresh copy. Prints one line per round and the median
# and worst of each kind. Needs the server of scripts/firebird-server.sh
# running; it is never stopped here.
set -eu

BUILD=$(cd "$1" && pwd)
DEMO=$2
ROUNDS=${3:-20}
MONTH=${4:-1}
CLI="$BUILD/src/cli/sagres-export"
ISQL=${SAGRES_ISQL:-isql-fb}
USER_NAME=${SAGRES_DB_USER:-ZELTUSER}
PASSWORD=${SAGRES_DB_PASSWORD:-zelt}
WORK=/tmp/stop-bench
trap 'exec 3>&- 2>/dev/null; rm -rf "$WORK"' EXIT

fresh_copy() {
    rm -rf "$WORK"
    cp -a "$DEMO" "$WORK"
    chmod -R a+rwX "$WORK"
    # The copy's own files, through the server.
    sed -i -e '/^ *\(Servidor\|SO_Servidor\|Diretorio_Servidor\|Caminho_Base_Dados\) *=/Id' "$WORK/ZELT.INI"
    sed -i -e "s|^\[ZELT\]|[ZELT]\nServidor=localhost\nSO_Servidor=LINUX\nCaminho_Base_Dados=$WORK/\nDiretorio_Servidor=$WORK/|" \
        "$WORK/ZELT.INI"
    mkdir -p "$WORK/saida"
}

export_args() {
    echo --ini-dir "$WORK" --month "$MONTH" --entity 1 --out "$WORK/saida" --cpf-contador 111.444.777-35 \
        --cpf-gestor 529.982.247-25 --on-question continue
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A free run's length, to spread the stops over it.
fresh_copy
start=$(now_ms)
# shellcheck disable=SC2046
"$CLI" $(export_args) >/dev/null 2>&1 || true
RUN_MS=$(( $(now_ms) - start ))
echo "a whole run of month $MONTH takes $RUN_MS ms"

# Ctrl+C after delay_ms; the time from the signal to the end of the program.
stop_after() {
    local delay_ms=$1
    # shellcheck disable=SC2046
    SAGRES_LOCK_TIMEOUT=${2:-30} "$CLI" $(export_args) >/dev/null 2>&1 &
    local pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    local sent
    sent=$(date +%s%N)
    kill -INT "$pid" 2>/dev/null || true
    local code=0
    wait "$pid" || code=$?
    echo "$(( ($(date +%s%N) - sent) / 1000000 )) $code"
}

# Rows held by another transaction, uncommitted, until release.
hold() {
    mkfifo "$WORK/isql.in"
    "$ISQL" -q -user "$USER_NAME" -password "$PASSWORD" "localhost:$WORK/ARQ2014/ZELT2014.FDB" \
        <"$WORK/isql.in" >/dev/null 2>&1 &
    exec 3>"$WORK/isql.in"
    echo "SET TRANSACTION; $1;" >&3
}
release() {
    echo "ROLLBACK; EXIT;" >&3
    exec 3>&-
    wait
}

free=()
locked=()
for round in $(seq 1 "$ROUNDS"); do
    fresh_copy
    if [ $((round % 2)) -eq 1 ]; then
        delay=$((RANDOM % (RUN_MS + 1)))
        read -r took code < <(stop_after "$delay")
        free+=("$took")
        echo "round $round: free run, Ctrl+C at $delay ms: ended in $took ms (exit $code)"
    else
        if [ $((round % 4)) -eq 2 ]; then
            table=DESCON
            echo "UPDATE DESCON SET AGENCIA_XML = NULL; COMMIT;" |
                "$ISQL" -q -user "$USER_NAME" -password "$PASSWORD" "localhost:$WORK/ARQ2014/ZELT2014.FDB"
            hold "UPDATE DESCON SET CONTA = CONTA"
        else
            table=SAGRES_FORNECEDOR
            # The first supplier a first run of the month records.
            # shellcheck disable=SC2046
            "$CLI" $(export_args) >/dev/null 2>&1 || true
            cpf=$(echo "SET LIST ON; SELECT MIN(CPFCNPJ) AS CPF FROM SAGRES_FORNECEDOR;" |
                "$ISQL" -q -user "$USER_NAME" -password "$PASSWORD" "localhost:$WORK/ARQ2014/ZELT2014.FDB" |
                sed -n 's/^CPF *//p')
            echo "DELETE FROM SAGRES_FORNECEDOR; COMMIT;" |
                "$ISQL" -q -user "$USER_NAME" -password "$PASSWORD" "localhost:$WORK/ARQ2014/ZELT2014.FDB"
            hold "INSERT INTO SAGRES_FORNECEDOR (CPFCNPJ, REF) VALUES ('$cpf', '$(printf '%02d' "$MONTH").2014')"
        fi
        # Well into the wait: the run reaches these writes within a whole run's time.
        delay=$((RUN_MS + 300 + RANDOM % 1500))
        read -r took code < <(stop_after "$delay" 120)
        release
        locked+=("$took")
        echo "round $round: waiting on $table, Ctrl+C at $delay ms: ended in $took ms (exit $code)"
    fi
done

summary() {
    local name=$1
    shift
    local sorted
    sorted=$(printf '%s\n' "$@" | sort -n)
    local n=$#
    local median worst
    median=$(echo "$sorted" | sed -n "$(((n + 1) / 2))p")
    worst=$(echo "$sorted" | tail -1)
    echo "$name: $n stops, median $median ms, worst $worst ms"
}
summary "free runs" "${free[@]}"
summary "lock waits" "${locked[@]}"
summary "all" "${free[@]}" "${locked[@]}"
