#!/usr/bin/env bash
# Changes the JACK graph under the routing application again and again, and counts what the
# application did:
#
#     scripts/graph-change-loop.sh [JACKD_PERIODS [PIPEWIRE_PERIODS [SOURCE_RESTARTS [JACKD_RETURNS [PIPEWIRE_RESTARTS [RSS_RESTARTS]]]]]]
#
# (defaults 20, 10, 20, 10, 10 and 20; 0 leaves a kind of run out). Every kind runs twice over, on
# two saved set-ups that both choose the source as input with its two channels swapped (mapping
# 1,0): one without an output device, and one with "system", the output a jackd desktop saves,
# which PipeWire does not have. The kinds of run:
#
#   - period change (JACKD_PERIODS changes on jackd, PIPEWIRE_PERIODS on PipeWire): while routing,
#     jack_bufsize takes the server's period to 128, 256 and 1024 frames and back to 64 (on
#     PipeWire, from its 1024, to 64, 128, 256 and back to 1024), up to four changes a run; does
#     routing go on (the button stays on routing for 3 s) and does the meter receive the swap
#     after each? A change that ended routing is followed by clicks that route again.
#   - source restart (SOURCE_RESTARTS on jackd and again on PipeWire): the source quits while
#     routing and starts again, the server running. While it is away: is the input closed with
#     nothing in its place, the button on its unsupported picture, the meter fed nothing?
#   - jackd return (JACKD_RETURNS in each order): the source and the meter quit, then jackd ends;
#     or jackd ends first and its clients with it. jackd, the meter and the source start again.
#   - PipeWire restart (PIPEWIRE_RESTARTS): pipewire and wireplumber restart while routing
#     (scripts/pipewire-session.sh), and the clients start again.
#   - memory (RSS_RESTARTS): one application on PipeWire through that many restarts, each followed
#     by the clients' return and a click; its resident memory (VmRSS) at routing before the first
#     and after each.
#
# Each restart, return and restart of the source ends the same way: does the button offer routing
# again, is the input reopened by itself on the source, has routing not resumed by itself, does one
# click route the swap (the meter's port 1 gets the source's channel 2, port 2 channel 1)? And for
# every run: does the application quit with 0, and does config.xml then hold the source and the swap?
#
# The runs are made as in scripts/server-loss-loop.sh, whose parts this loop uses: each has a mount
# namespace, an Xvfb, a server (a jackd with the dummy backend, or a PipeWire session) and the
# stand-in clients of its own, and stops what it started, jackd with SIGTERM. A run whose
# application never routed is counted apart, and runs of a kind go on until its count is reached
# (at most twice that many runs). Needs what scripts/server-loss-loop.sh needs (root, the built
# application and kestro_e2e_app_tests in BUILD_DIR, default build/). The logs of every run that
# did not end well stay in LOGS_DIR (default BUILD_DIR/graph-change-loop/, emptied first), with a
# picture of the screen and the server's connections where a click did not route. This is a loop
# to measure with, not a test: it asserts nothing.

set -euo pipefail

source "$(cd "$(dirname "$0")" && pwd)/server-loss-loop.sh"

mapping="1,0,2,3,4,5"
app_client="Kestro Vantrel Standalone"

# The clients whose ports feed the application's input ports ($1 = in) or that its output ports
# feed ($1 = out), one a line, as jack_lsp lists the connections. The application's ports are
# named after the client they connect to and end in in_N or out_N.
clients_connected() {
    jack_lsp -c 2> /dev/null | awk -v ours="$app_client:" -v end=" $1_[0-9]+\$" '
        /^[^ \t]/ { mine = index($0, ours) == 1 && $0 ~ end; next }
        mine && /^ / { sub(/^ +/, ""); sub(/:.*/, ""); print }' | sort -u
}

routing_ended() {
    local picture
    picture="$(routing_button)"
    [[ "$picture" != routing && "$picture" != unreadable ]]
}

# config.xml, after the quit, holds the source as input and the swap.
config_kept() {
    local text
    text="$(tr '\n' ' ' < "$home/.config/Kestro/Vantrel/config.xml" 2> /dev/null)" || return 1
    [[ "$text" == *"audioInputDeviceName=\"$source_name\""* && "$text" == *"<ChannelMapping>$mapping</ChannelMapping>"* ]]
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status" 2> /dev/null || echo 0; }

# The source has just quit, the server running: sets unsupported, closed (no client feeds the
# input) and fed_meter (the application feeds the meter without routing).
check_source_away() {
    unsupported=0 closed=0 fed_meter=0
    wait_for 150 button_shows unsupported && unsupported=1
    sleep 2
    [[ -z "$(clients_connected in)" ]] && closed=1
    clients_connected out | grep -qxF "$meter_name" && fed_meter=1
    return 0
}

# The parts have come back: sets ready, reopened, resumed and one_click (see the top), with the
# meter's log from line $1 on as what it played since.
check_return() {
    local from="$1"
    ready=0 reopened=0 resumed=0 one_click=0
    wait_for "${2:-300}" button_shows ready && ready=1
    [[ "$(clients_connected in)" == "$source_name" ]] && reopened=1
    meter_played_from "$from" && resumed=1
    if (( ready )); then
        from="$(meter_lines)"
        click_routing_button || true
        wait_for 150 meter_shows_swap_from "$from" && one_click=1
    fi
    (( one_click )) || keep_screen "after the return: button $(routing_button), input from: $(clients_connected in | paste -sd,)"
    return 0
}

quit_and_check_config() {
    lived=0 kept=0
    kill -0 "$app_pid" 2> /dev/null && lived=1
    quit_app
    config_kept && kept=1
    return 0
}

#---------------------------------------------------------------------------------------------------
# The kinds of run; each leaves its outcome in result, as key=value pairs (routed=1: the change was
# made while routing; units: how many of the kind's count it made).

# periods N SIZE...: up to N of the period changes, in turn.
run_periods() {
    local n="$1" routed=0 changes=0 went_on=0 kept_swap=0 ended=0 from size
    shift
    if start_app && route_by_clicking; then
        routed=1
        for size in "$@"; do
            (( changes < n )) || break
            jack_bufsize "$size" > /dev/null 2>&1 || break
            wait_for 100 bash -c "[[ \"\$(jack_bufsize 2> /dev/null)\" == $size ]]" || break
            changes=$(( changes + 1 ))
            local this_ended=0 this_kept=0
            wait_for 30 routing_ended && this_ended=1
            from="$(meter_lines)"
            wait_for 100 meter_shows_swap_from "$from" && this_kept=1
            ended=$(( ended + this_ended ))
            kept_swap=$(( kept_swap + this_kept ))
            (( this_ended || ! this_kept )) || went_on=$(( went_on + 1 ))
            (( ! this_ended )) || echo "period $size: routing ended, button $(routing_button)" >> "$work/diagnosis.txt"
            if ! button_shows routing && ! route_by_clicking; then
                keep_screen "no routing again after the period $size"
                break
            fi
        done
    else
        keep_screen_unless_window
    fi
    quit_and_check_config
    result="routed=$routed units=$changes went_on=$went_on ended=$ended kept_swap=$kept_swap lived=$lived exit=$quit_code kept=$kept"
}

# source: the source quits while routing and starts again, the server running.
run_source() {
    local routed=0 from
    unsupported=0 closed=0 fed_meter=0 ready=0 reopened=0 resumed=0 one_click=0
    if start_app && route_by_clicking; then
        routed=1
        stop_process "$source_pid" 5
        check_source_away
        from="$(meter_lines)"
        start_source 2 && check_return "$from"
    else
        keep_screen_unless_window
    fi
    quit_and_check_config
    result="routed=$routed units=$routed unsupported=$unsupported closed=$closed fed_meter=$fed_meter ready=$ready reopened=$reopened resumed=$resumed one_click=$one_click lived=$lived exit=$quit_code kept=$kept"
}

# return clients-first|server-first|pipewire: the server goes away (after its clients, or first)
# and comes back with them.
run_return() {
    local order="$1" routed=0 back=0
    ready=0 reopened=0 resumed=0 one_click=0
    if start_app && route_by_clicking; then
        routed=1
        sleep 0.5
        case "$order" in
            clients-first)
                stop_process "$source_pid" 5
                stop_process "$meter_pid" 5
                sleep 2
                stop_jackd "$jackd_pid"
                start_jackd && start_clients 2 && back=1
                ;;
            server-first) end_and_restart_server TERM && back=1 ;;
            pipewire) end_and_restart_server pipewire && back=1 ;;
        esac
        (( back )) && check_return "$(meter_lines)"
    else
        keep_screen_unless_window
    fi
    quit_and_check_config
    result="routed=$routed units=$routed back=$back ready=$ready reopened=$reopened resumed=$resumed one_click=$one_click lived=$lived exit=$quit_code kept=$kept"
}

# rss N: N restarts of PipeWire under one application, each followed by the clients and a click.
run_rss() {
    local n="$1" routed=0 restarts=0 readies=0 one_clicks=0 rss i
    if start_app && route_by_clicking; then
        routed=1
        rss="$(rss_kb)"
        for (( i = 0; i < n; i++ )); do
            end_and_restart_server pipewire || break
            restarts=$(( restarts + 1 ))
            # A shorter wait than elsewhere: an input that never reopens costs every restart that.
            check_return "$(meter_lines)" 150
            readies=$(( readies + ready ))
            one_clicks=$(( one_clicks + one_click ))
            rss+=",$(rss_kb)"
        done
    else
        keep_screen_unless_window
        rss=""
    fi
    quit_and_check_config
    result="routed=$routed units=$restarts ready=$readies one_click=$one_clicks rss=$rss lived=$lived exit=$quit_code kept=$kept"
}

# One run, inside its own mount namespace (and for PipeWire inside its session).
graph_run_once() {
    local kind="$1" setup="$2" n="$3" server=jackd
    [[ "$kind" == *pipewire* ]] && server=pipewire
    [[ "$server" == pipewire ]] || export JACK_DEFAULT_SERVER="kestro-graph-loop"
    export JACK_NO_AUDIO_RESERVATION=1

    pids=()
    jackd_pids=()
    jackd_pid="" meter_pid="" source_pid="" app_pid="" window=""
    trap stop_everything EXIT
    start_display || { echo "routed=0 (no Xvfb)"; return; }
    if [[ "$server" == jackd ]]; then
        start_jackd || { echo "routed=0 (no jackd)"; return; }
    fi
    start_clients 2 || { echo "routed=0 (the stand-in clients did not join)"; return; }
    local output=""
    [[ "$setup" != system ]] || output=system
    write_config 2 "$mapping" "$output"

    result=""
    case "$kind" in
        period-jackd) run_periods "$n" 128 256 1024 64 ;;
        period-pipewire) run_periods "$n" 64 128 256 1024 ;;
        source-jackd|source-pipewire) run_source ;;
        return-clients-first) run_return clients-first ;;
        return-server-first) run_return server-first ;;
        restart-pipewire) run_return pipewire ;;
        rss-pipewire) run_rss "$n" ;;
    esac
    stop_everything
    echo "$result jackd_ignored=$jackd_ignored"
}

if [[ "${1:-}" == "--run-once" ]]; then
    kind="$2" setup="$3" work="$4" binaries="$5" n="$6"
    if [[ "${7:-}" != --in-session ]]; then
        mount -t tmpfs tmpfs /dev/shm
        mount -t tmpfs tmpfs /var/tmp
        if [[ "$kind" == *pipewire* ]]; then
            exec "$here/pipewire-session.sh" "$0" --run-once "$kind" "$setup" "$work" "$binaries" "$n" --in-session
        fi
    fi
    graph_run_once "$kind" "$setup" "$n"
    exit 0
fi

#---------------------------------------------------------------------------------------------------

if [[ "$(id -u)" != 0 ]]; then
    echo "$0: needs root for a mount namespace of each run's own (unshare -m)" >&2
    exit 2
fi

build="$(cd "${BUILD_DIR:-$here/../build}" && pwd)"
declare -A wanted=(
    [period-jackd]="${1:-20}" [period-pipewire]="${2:-10}"
    [source-jackd]="${3:-20}" [source-pipewire]="${3:-20}"
    [return-clients-first]="${4:-10}" [return-server-first]="${4:-10}"
    [restart-pipewire]="${5:-10}" [rss-pipewire]="${6:-20}")
kinds=(period-jackd period-pipewire source-jackd source-pipewire return-clients-first return-server-first restart-pipewire rss-pipewire)
setups=(none system)
logs="${LOGS_DIR:-$build/graph-change-loop}"
rm -rf "$logs"
mkdir -p "$logs"
copy_binaries

if ! command -v pipewire > /dev/null; then
    echo "no pipewire installed: no PipeWire runs (see scripts/packages.txt)"
    for kind in "${kinds[@]}"; do [[ "$kind" != *pipewire* ]] || wanted[$kind]=0; done
fi

# How much of its count one run makes: up to four period changes, all the memory run's restarts.
units_per_run() {
    case "$1" in
        period-*) echo 4 ;;
        rss-*) echo "${wanted[$1]}" ;;
        *) echo 1 ;;
    esac
}

# Per kind, set-up and key, the sum of the runs' values (exit: how many quit with 0); the memory
# runs' RSS lists apart.
declare -A count=() rss_of=()
keys=(runs routed units went_on ended kept_swap unsupported closed fed_meter back ready reopened resumed one_click lived exit0 kept jackd_ignored)

for setup in "${setups[@]}"; do
    for kind in "${kinds[@]}"; do
        k="$kind.$setup"
        for key in "${keys[@]}"; do count[$k.$key]=0; done
        (( wanted[$kind] > 0 )) || continue
        per_run="$(units_per_run "$kind")"
        max_runs=$(( 2 * ((wanted[$kind] + per_run - 1) / per_run) ))

        for (( run = 1; count[$k.units] < wanted[$kind] && run <= max_runs; run++ )); do
            n=$(( wanted[$kind] - count[$k.units] ))
            (( n <= per_run )) || n="$per_run"
            work="$(mktemp -d "${TMPDIR:-/tmp}/kestro-graph-loop.XXXXXX")"
            result="$(unshare -m --propagation private "$0" --run-once "$kind" "$setup" "$work" "$binaries" "$n" 2>> "$work/loop.log" | tail -n 1)" || true
            count[$k.runs]=$(( count[$k.runs] + 1 ))
            for key in "${keys[@]}"; do
                value="$(grep -o "\b$key=[0-9]*\b" <<< "$result" | head -n 1 | cut -d= -f2)" || true
                [[ "$key" == exit0 && " $result " == *" exit=0 "* ]] && value=1
                count[$k.$key]=$(( count[$k.$key] + ${value:-0} ))
            done
            if [[ "$kind" == rss-* ]]; then
                rss_of[$k]="$(grep -o 'rss=[0-9,]*' <<< "$result" | cut -d= -f2)" || true
            fi

            echo "$kind ($setup output) run $run: $result"
            # A run ended well when each of its changes did.
            good=1
            case "$kind" in
                period-*) pattern=' units=([0-9]+) went_on=([0-9]+) ' ;;
                rss-*) pattern=' units=([0-9]+) ready=[0-9]+ one_click=([0-9]+) ' ;;
                *) pattern=' units=(1) .* one_click=(1) ' ;;
            esac
            [[ " $result " =~ $pattern && "${BASH_REMATCH[1]}" == "${BASH_REMATCH[2]}" ]] || good=0
            [[ " $result " != *" resumed=1 "* ]] || good=0
            [[ " $result " == *" routed=1 "* && " $result " == *" exit=0 kept=1 "* && " $result " == *" jackd_ignored=0"* ]] || good=0
            [[ "$kind" != source-* || " $result " == *" unsupported=1 closed=1 fed_meter=0 "* ]] || good=0
            if (( good )); then
                rm -rf "$work"
            else
                mv "$work" "$logs/$kind-$setup-run-$run"
            fi
        done
    done
done

c() { echo "${count[$1.$2]}"; }
echo
for setup in "${setups[@]}"; do
    echo "Saved set-up with $([[ "$setup" == system ]] && echo 'output device "system"' || echo 'no output device'), swap 1,0:"
    for kind in "${kinds[@]}"; do
        k="$kind.$setup"
        (( wanted[$kind] > 0 )) || continue
        ending="the button offered routing in $(c $k ready), the input reopened on the source in $(c $k reopened), routing resumed without a click in $(c $k resumed), one click routed the swap in $(c $k one_click)"
        quits="lived $(c $k lived), quit with 0 $(c $k exit0), config.xml kept the source and swap $(c $k kept)"
        case "$kind" in
            period-*)
                echo "  ${kind#period-} period changes: $(c $k units) in $(c $k runs) runs ($(c $k routed) routed); routing went on through $(c $k went_on)," \
                     "ended in $(c $k ended), the meter received the swap after $(c $k kept_swap); $quits" ;;
            source-*)
                echo "  source restarts on ${kind#source-}: $(c $k runs) runs, routed in $(c $k routed); with the source away the button showed unsupported in $(c $k unsupported)," \
                     "the input was closed with nothing in its place in $(c $k closed), the meter was fed without routing in $(c $k fed_meter); $ending; $quits" ;;
            return-*)
                echo "  jackd returns, ${kind#return-}: $(c $k runs) runs, routed in $(c $k routed), back in $(c $k back); $ending; $quits" ;;
            restart-pipewire)
                echo "  PipeWire restarts: $(c $k runs) runs, routed in $(c $k routed), back in $(c $k back); $ending; $quits" ;;
            rss-pipewire)
                list="${rss_of[$k]:-}"
                summary="no figures"
                if [[ -n "$list" ]]; then
                    summary="$(tr ',' '\n' <<< "$list" | awk 'NR == 1 { first = $1 } { last = $1; if ($1 > max) max = $1 }
                        END { printf "%d kB at routing before the first, %d kB after the last, at most %d kB; %+d kB in all", first, last, max, last - first }')"
                fi
                echo "  memory over PipeWire restarts: $(c $k units) restarts; RSS $summary (all: $list);" \
                     "the button offered routing after $(c $k ready), one click routed the swap after $(c $k one_click); $quits" ;;
        esac
    done
done
echo "jackd ignored SIGTERM $(for k in "${!count[@]}"; do [[ "$k" == *.jackd_ignored ]] && echo "${count[$k]}"; done | awk '{ s += $1 } END { print s + 0 }') times"
echo "logs of the runs that did not end well: $logs"
