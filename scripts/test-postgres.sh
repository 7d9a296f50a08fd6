#!/usr/bin/env bash
# A private, throw-away PostgreSQL server for the tests and the benchmark.
#
#   test-postgres.sh start STATE_DIR [--watch PID] [--durable]
#   test-postgres.sh stop STATE_DIR
#
# start makes a new cluster in a temporary folder of its own (data, log and the unix socket),
# run by an ordinary user (nobody when called as root: PostgreSQL refuses root), listening on
# no TCP address and on a port no local server uses, with fsync off (the data is thrown away)
# unless --durable asks for the server's own settings (for benchmarks).
# It writes the connection string for the tests to STATE_DIR/connection. A watcher stops the
# server when process PID (the caller: ctest, when the tests start it) ends, so a killed run
# leaves no server behind; stop does it at once.
# Exit status 77 when no PostgreSQL server programs are installed.
set -euo pipefail

action=${1:-}
state=${2:-}
if [[ -z "$action" || -z "$state" ]]; then
    echo "uso: $0 start|stop STATE_DIR [--watch PID] [--durable]" >&2
    exit 2
fi
self=$(readlink -f "$0")
watch=$PPID
durable=false
shift 2
while [[ $# -gt 0 ]]; do
    case "$1" in
    --watch)
        watch=${2:?--watch precisa de um PID}
        shift 2
        ;;
    --durable)
        durable=true
        shift
        ;;
    *)
        echo "opção desconhecida: $1" >&2
        exit 2
        ;;
    esac
done

pg_bin() {
    local dir
    for dir in "${PG_BIN:-}" $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        if [[ -n "$dir" && -x "$dir/initdb" && -x "$dir/pg_ctl" ]]; then
            echo "$dir"
            return 0
        fi
    done
    return 1
}

# Runs a command as the cluster's owner.
as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

# A port no local TCP socket listens on (the server itself listens on its socket folder only).
free_port() {
    local port hex
    for port in $(shuf -i 20000-60000 -n 50); do
        hex=$(printf ':%04X ' "$port")
        if ! grep -qi "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

stop_cluster() {
    local cluster=$1 bin
    [[ -n "$cluster" && -d "$cluster" ]] || return 0
    if bin=$(pg_bin) && [[ -f "$cluster/data/postmaster.pid" ]]; then
        as_owner "$bin/pg_ctl" -D "$cluster/data" -m fast -w -t 30 stop >/dev/null 2>&1 ||
            as_owner "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$cluster"
}

stop_recorded() {
    if [[ -f "$state/watcher" ]]; then
        kill "$(cat "$state/watcher")" 2>/dev/null || true
    fi
    if [[ -f "$state/cluster" ]]; then
        stop_cluster "$(cat "$state/cluster")"
    fi
    rm -f "$state/cluster" "$state/connection" "$state/watcher"
}

case "$action" in
start)
    mkdir -p "$state"
    stop_recorded # a run that was killed before its cleanup
    if ! bin=$(pg_bin); then
        echo "PostgreSQL não está instalado (initdb não encontrado): os testes em PostgreSQL são pulados."
        exit 77
    fi
    cluster=$(mktemp -d /tmp/dividirconta-pg.XXXXXX)
    chmod 755 "$cluster"
    trap 'stop_cluster "$cluster"' ERR
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody "$cluster"
    fi
    port=$(free_port)
    as_owner "$bin/initdb" -D "$cluster/data" -U dividirconta --auth=trust -E UTF8 \
        --no-locale -N >"$cluster/initdb.log" 2>&1 || {
        cat "$cluster/initdb.log" >&2
        false
    }
    settings="-k $cluster -p $port -c listen_addresses='' -c max_connections=200"
    if ! $durable; then
        settings+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    fi
    as_owner "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 -o "$settings" \
        start >/dev/null || {
        cat "$cluster/server.log" >&2
        false
    }
    trap - ERR
    echo "$cluster" >"$state/cluster"
    echo "Provider=PostgreSQL;Data Source=$cluster:$port;User ID=dividirconta" >"$state/connection"
    # The watcher outlives this script, holds none of its output open (ctest waits for that),
    # and stops the server once the caller is gone.
    setsid bash -c '
        while kill -0 "$1" 2>/dev/null && [[ -d "$2" ]]; do sleep 1; done
        rm -f "$3/watcher"
        "$0" stop "$3"
    ' "$self" "$watch" "$cluster" "$state" </dev/null >/dev/null 2>&1 &
    echo $! >"$state/watcher"
    echo "PostgreSQL $("$bin/pg_ctl" --version | awk '{print $3}') de teste em $cluster, porta $port"
    ;;
stop)
    stop_recorded
    ;;
*)
    echo "uso: $0 start|stop STATE_DIR [--watch PID]" >&2
    exit 2
    ;;
esac
