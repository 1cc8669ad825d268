#!/usr/bin/env bash
# brevantix-play --scene devicelink --device bluez on a private system bus: with the fake BlueZ and two devices
# ("devices"), with no bluetoothd ("nobluez"), or with bluetoothd but no adapter ("noadapter").
set -euo pipefail
play=$1 fake=$2 case=$3
work=$(mktemp -d)
bus_pid=""
fake_pid=""
cleanup() {
  [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
{ read -r address; read -r bus_pid; } < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SYSTEM_BUS_ADDRESS=$address
export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache

start_fake() {
  "$fake" "$@" > "$work/fake.out" &
  fake_pid=$!
  # It prints "ready" once it owns org.bluez; bounded wait.
  for _ in $(seq 1 200); do
    grep -q ready "$work/fake.out" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "fake BlueZ did not start"; exit 1
}

expect() {
  if ! grep -qF -- "$1" "$work/out"; then
    echo "expected: $1"; echo "--- output:"; cat "$work/out"; exit 1
  fi
}

case $case in
  devices)
    start_fake --device C0:11:22:33:44:55=VormekAnd_12 --device C0:11:22:33:44:66=Other --device C0:11:22:33:44:77=
    timeout 60 "$play" --scene devicelink --device bluez --seconds 4 --data-dir "$work/data" > "$work/out" 2>&1
    expect "devicelink: link bluez"
    expect "found VormekAnd_12 (C0:11:22:33:44:55)"
    expect "Initialize>Scan>BluetoothDeviceFound>Subscribe>Connected"
    expect "slot 1 Connected"
    expect "mode Stepper"
    if grep -q "Other (" "$work/out"; then echo "a device without the maker's name was listed"; cat "$work/out"; exit 1; fi
    ;;
  nobluez)
    timeout 60 "$play" --scene devicelink --device bluez --seconds 0.5 --data-dir "$work/data" > "$work/out" 2>&1
    expect "words Initialize>InitializeError (bluetoothd is not running"
    expect "found none; slot 1 Start"
    ;;
  noadapter)
    start_fake --no-adapter
    timeout 60 "$play" --scene devicelink --device bluez --seconds 0.5 --data-dir "$work/data" > "$work/out" 2>&1
    expect "words Initialize>InitializeError (no Bluetooth adapter found)"
    ;;
esac
cat "$work/out"
