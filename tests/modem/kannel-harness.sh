# Starts a Kannel gateway on loopback for the gateway tests and the benchmark: bearerbox with a fake
# SMSC connection, smsbox with a sendsms user and the sms-service that passes replies to dtusms,
# and Kannel's fakesmsc on the SMSC side. Sourced; every process it starts is stopped by
# kannel_stop (call it from an EXIT trap). Needs Debian's kannel and kannel-extras.
#
#   kannel_start DIR RECEIVER_PORT   bearerbox and smsbox; sets KANNEL_SENDSMS_URL (user and password in it)
#   kannel_fakesmsc ARGS...          (re)starts fakesmsc with these arguments; what it receives is
#                                    logged to KANNEL_FAKESMSC_LOG as "Got message N: <from to text TEXT>"

KANNEL_PIDS=()
KANNEL_FAKESMSC_PID=
KANNEL_FAKESMSC=/usr/lib/kannel/test/fakesmsc

kannel_install() {
    if [ -x /usr/sbin/bearerbox ] && [ -x /usr/sbin/smsbox ] && [ -x "$KANNEL_FAKESMSC" ]; then
        return 0
    fi
    if [ "$(id -u)" = 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q kannel kannel-extras >/dev/null 2>&1 ||
            { apt-get update -q >/dev/null 2>&1 &&
              DEBIAN_FRONTEND=noninteractive apt-get install -y -q kannel kannel-extras >/dev/null 2>&1; }
    else
        sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install -y -q kannel kannel-extras >/dev/null 2>&1
    fi
    [ -x /usr/sbin/bearerbox ] && [ -x "$KANNEL_FAKESMSC" ]
}

# N free TCP ports on 127.0.0.1, all different (asked of the system together, then released).
kannel_free_port() {
    python3 -c '
import socket, sys
held = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))
' "${1:-1}"
}

kannel_wait_port() {
    local port=$1 tries=100
    while [ $tries -gt 0 ]; do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    echo "nothing listens on 127.0.0.1:$port" >&2
    return 1
}

# The configuration, in the shape docs/modem-and-sms.md shows.
kannel_write_config() {
    local dir=$1 receiver=$2
    cat >"$dir/kannel.conf" <<CONF
group = core
admin-port = $KANNEL_ADMIN_PORT
admin-password = admin-secret
admin-interface = 127.0.0.1
admin-allow-ip = 127.0.0.1
smsbox-port = $KANNEL_SMSBOX_PORT
smsbox-interface = 127.0.0.1
box-allow-ip = 127.0.0.1
log-file = "$dir/bearerbox.log"
log-level = 1
dlr-storage = internal
store-type = spool
store-location = "$dir/store"

group = smsc
smsc = fake
smsc-id = fake
port = $KANNEL_SMSC_PORT
connect-allow-ip = 127.0.0.1

group = smsbox
bearerbox-host = 127.0.0.1
bearerbox-port = $KANNEL_SMSBOX_PORT
sendsms-port = $KANNEL_SENDSMS_PORT
sendsms-interface = 127.0.0.1
log-file = "$dir/smsbox.log"
log-level = 1

group = sendsms-user
username = dtusms
password = s3cret
user-allow-ip = 127.0.0.1
max-messages = 1
default-sender = 10086

group = sms-service
keyword = default
get-url = "http://127.0.0.1:$receiver/kannel/mo?from=%p&to=%P&text=%b&coding=%c&charset=%C&smsc=%i"
max-messages = 0
omit-empty = true
CONF
}

kannel_start() {
    local dir=$1 receiver=$2
    shift 2
    mkdir -p "$dir/store"
    read -r KANNEL_ADMIN_PORT KANNEL_SMSBOX_PORT KANNEL_SMSC_PORT KANNEL_SENDSMS_PORT < <(kannel_free_port 4)
    kannel_write_config "$dir" "$receiver"
    /usr/sbin/bearerbox "$dir/kannel.conf" >"$dir/bearerbox.out" 2>&1 &
    KANNEL_PIDS+=($!)
    kannel_wait_port "$KANNEL_SMSBOX_PORT" || return 1
    kannel_wait_port "$KANNEL_SMSC_PORT" || return 1
    /usr/sbin/smsbox "$dir/kannel.conf" >"$dir/smsbox.out" 2>&1 &
    KANNEL_PIDS+=($!)
    kannel_wait_port "$KANNEL_SENDSMS_PORT" || return 1
    KANNEL_DIR=$dir
    KANNEL_FAKESMSC_RUNS=0
    KANNEL_SENDSMS_URL="http://dtusms:s3cret@127.0.0.1:$KANNEL_SENDSMS_PORT/cgi-bin/sendsms"
}

kannel_fakesmsc() {
    if [ -n "$KANNEL_FAKESMSC_PID" ]; then
        kill "$KANNEL_FAKESMSC_PID" 2>/dev/null
        wait "$KANNEL_FAKESMSC_PID" 2>/dev/null
    fi
    KANNEL_FAKESMSC_RUNS=$((KANNEL_FAKESMSC_RUNS + 1))
    KANNEL_FAKESMSC_LOG="$KANNEL_DIR/fakesmsc-$KANNEL_FAKESMSC_RUNS.log"
    "$KANNEL_FAKESMSC" -H 127.0.0.1 -r "$KANNEL_SMSC_PORT" "$@" >/dev/null 2>"$KANNEL_FAKESMSC_LOG" &
    KANNEL_FAKESMSC_PID=$!
    KANNEL_PIDS+=($!)
    # Bearerbox takes the fake SMSC connection once it is up; until then it queues what is sent.
    local tries=50
    while [ $tries -gt 0 ] && ! grep -q "fakesmsc starting" "$KANNEL_FAKESMSC_LOG" 2>/dev/null; do
        sleep 0.1
        tries=$((tries - 1))
    done
}

kannel_stop() {
    local pid
    for pid in "${KANNEL_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${KANNEL_PIDS[@]}"; do
        wait "$pid" 2>/dev/null
    done
    KANNEL_PIDS=()
KANNEL_FAKESMSC_PID=
}
