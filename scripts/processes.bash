# shellcheck shell=bash
# The process tree below a process, for scripts that check what a program started.

# The processes below <pid>, one per line as "<pid> <name>".
descendants() {
  local pid=$1 child
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    echo "$child $(cat /proc/"$child"/comm 2>/dev/null)"
    descendants "$child"
  done
}

# The first process below <pid> whose name matches the extended regular expression <name>;
# nothing when there is none. The tree is listed in full first: piped into an awk that stops
# reading at its first match, the listing would be cut off by SIGPIPE, and under pipefail that
# ends the calling script.
first_descendant() {
  local tree
  tree=$(descendants "$1")
  awk -v name="$2" '$2 ~ name { print $1; exit }' <<<"$tree"
}
