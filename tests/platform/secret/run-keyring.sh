#!/usr/bin/env bash
# Runs the secret-store tests where they belong: `keyring` in a private D-Bus session with an unlocked
# gnome-keyring (never the user's), `nokeyring` in a private session with no unlocked keyring, `nobus` with a
# session bus address that leads nowhere.
set -euo pipefail
bin=$1
mode=$2
case "$mode" in
  keyring)
    exec dbus-run-session -- bash -c '
      set -e
      home=$(mktemp -d)
      trap "rm -rf \"$home\"" EXIT
      export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
      mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
      eval "$(printf %s test-keyring-pw | gnome-keyring-daemon --unlock --components=secrets)"
      export BX_KEYRING_SESSION=1
      "$0" --gtest_filter="KeyringStore.*"' "$bin" ;;
  nokeyring)
    # A session bus but no unlocked keyring: D-Bus may start gnome-keyring on demand, which then has none.
    exec timeout 60 dbus-run-session -- bash -c '
      home=$(mktemp -d)
      trap "rm -rf \"$home\"" EXIT
      export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
      mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
      export BX_NO_KEYRING_SESSION=1
      "$0" --gtest_filter="NoSecretService.*"' "$bin" ;;
  nobus)
    exec env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus "$bin" --gtest_filter="NoSecretService.*" ;;
  *) echo "usage: $0 TEST-BINARY keyring|nokeyring|nobus" >&2; exit 2 ;;
esac
