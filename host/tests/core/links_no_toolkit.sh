#!/bin/sh
# Fails unless $1 is a program whose shared libraries ldd can list and none of them is the
# toolkit's, the web engine's or GLib's. A program ldd cannot read fails too: no answer is not
# a clean answer.
set -u
libraries=$(ldd "$1" 2>&1) || { echo "ldd cannot read $1: $libraries"; exit 1; }
case "$libraries" in
*"=>"*) ;;
*) echo "ldd lists no shared library of $1: $libraries"; exit 1 ;;
esac
if printf '%s\n' "$libraries" | grep -E 'lib(gtk|gdk|webkit|javascriptcore|glib|gobject|gio|soup)'; then
  echo "$1 links the toolkit"
  exit 1
fi
