#!/usr/bin/env bash
# Sets up, builds, starts the simulated device and one program of the suite pointed at it.
# Usage: scripts/demo.sh [PROGRAM]   (default hvconsole)
#        scripts/demo.sh --devices PROGRAM   prints the program's example and zrnsim's device options for
#                                            it, builds and starts nothing (the examples test reads them)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# What the simulator serves for each program, and the first program of examples/ for its console's
# model ("-": none): the example's name, then zrnsim's device options.
demo_of() {
  case "$1" in
    # A ZRN-HV at address 01, 9600 baud, on COM1 (a pseudo-terminal) and on USB; its home switch 2500
    # steps behind the motor, which Move.prg's minus home meets.
    hvconsole) echo "Move.prg --hv 01:9600:COM1 --hv-usb 01" ;;
    # A ZRN-TC-L at address 01, 9600 baud, on COM1 (the console's defaults); its home switch 4000 steps
    # ahead of the motor, which TclHome.prg's plus home meets in about two seconds.
    tclconsole) echo "TclHome.prg --tcl 01:9600:COM1 --home 01:4000" ;;
    # A ZRN-TC-S at address 01, 9600 baud, on COM1, with the firmware that has every feature.
    tcsconsole) echo "TcsCount.prg --tcs 01:9600:COM1 --firmware 01:322" ;;
    # Two ZRN-GB on USB (GBQ01 and GBQ02) behind a ZRN-HV, so the device choice shows an index gap; each
    # with its home switch 4000 steps ahead of the motor, which GbHome.prg's plus home meets in about two
    # seconds.
    gbconsole) echo "GbHome.prg --hv-usb 03 --gb-usb 01 --gb-usb 02 --home 01:4000 --home 02:4000" ;;
    # A ZRN-NW over TCP on 127.0.0.1:5001 (the console's default port); the start window shows its address.
    nwconsole) echo "NwCount.prg --nw 5001" ;;
    # The CFG9 adapter on HID with the program's microstep driver behind it; it runs no programs.
    tdhconfig) echo "- --cfg-hid tdhconfig" ;;
    tdconfig) echo "- --cfg-hid tdconfig" ;;
    *)
      echo "demo: unknown program '$1' (one of: hvconsole, tclconsole, tcsconsole, gbconsole, nwconsole, tdhconfig, tdconfig)" >&2
      return 2 ;;
  esac
}

if [ "${1:-}" = --devices ]; then
  demo_of "${2:-}"
  exit
fi
prog=${1:-hvconsole}
line=$(demo_of "$prog") || exit 2
read -r example rest <<<"$line"
read -r -a sim_args <<<"$rest"
[ "$example" = - ] && example=
# nwconsole's start window takes its first IP address text from here.
[ "$prog" = nwconsole ] && export ZRN_NW_IP=127.0.0.1

# The demo's folder first: everything it runs keeps its files there.
run=$(mktemp -d)
echo "# demo folder: $run"

# Only what the demo runs: the program, the simulator, and the batch programs the consoles hand jobs to.
case "$prog" in
  tdhconfig|tdconfig) targets="$prog zrnsim" ;;
  *) targets="$prog zrnsim progcompiler progloader" ;;
esac
ZRN_TARGETS=$targets "$top/scripts/build.sh"
bin=${ZRN_BUILD_DIR:-$top/build}/bin
if [ ! -x "$bin/zrnsim" ]; then
  echo "Built so far:"; ls "$bin" "$bin/EXE" 2>/dev/null || true
  exit 0
fi
# Serial ports are paced at their baud rate (the simulator's default), so the demo runs as on a real line.
"$bin/zrnsim" --dir "$run" "${sim_args[@]}" --log "$run/frames.log" >"$run/env" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null' EXIT
for _ in $(seq 50); do grep -q '^# zrnsim' "$run/env" 2>/dev/null && break; sleep 0.1; done
cat "$run/env"
echo "# frame log: $run/frames.log"
# The console's example program beside the run; the program starts in the run folder, so the files it
# keeps in the folder it is started from stay out of the checkout.
if [ -n "$example" ]; then
  cp "$top/examples/$example" "$run/"
  echo "# example program: $run/$example"
fi
cd "$run"
set -a; . "$run/env"; set +a
if [ -x "$bin/$prog" ]; then
  "$bin/$prog"
else
  echo "zrnsim is running; press Ctrl+C to stop it."
  wait $sim
fi
