# shellcheck shell=bash
# The install scripts' checks, sourced by them: each check runs a command, says "ok" or "FAILED"
# with what it checks, and goes on; $failures counts the checks that failed.
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
