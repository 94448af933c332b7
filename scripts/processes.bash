# shellcheck shell=bash
# Processes as scripts find and end them: the tree below a process, for scripts that check what
# a program started; and the processes that carry a mark in their environment, for the scripts
# that end everything a run started, wherever it went (scripts/lanes, scripts/as-root).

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

# The processes whose environment holds <mark> ("NAME=1"), one process id a line. What looks for
# them runs without the mark. (A script that exported the mark after it started, and its
# subshells, do not show it: /proc shows the environment they were started with.) One that has
# ended and waits only for its parent is gone: its environment can no longer be read.
marked_processes() {
  local mark=$1
  (
    unset "${mark%%=*}"
    grep -lsxzF "$mark" /proc/[0-9]*/environ | sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p'
  )
}

# The processes of the process group <group> that still run, one process id a line: one that has
# ended and waits only to be reaped is left out. "pid (name) state parent group …": the name may
# hold spaces and parentheses, and a process may end while its file is read.
group_processes() {
  { cat /proc/[0-9]*/stat 2>/dev/null || true; } |
    sed -nE 's/^([0-9]+) \(.*\) ([A-Za-z]) -?[0-9]+ ([0-9]+) .*/\1 \2 \3/p' |
    awk -v group="$1" '$2 != "Z" && $3 == group { print $1 }'
}

# Ends the processes that the command <list>… names, one process id a line: asks each to end
# (SIGTERM), gives them five seconds, then kills those left (SIGKILL), again each time it looks,
# until <list>… names none; after <limit> more seconds it gives up and returns non-zero ("ever":
# it never gives up). With --spare-sudo a sudo is asked but never killed: killed, it would leave
# its command running as root, while asked it passes SIGTERM on and ends with its command.
# usage: end_processes [--spare-sudo] <limit> <list>…
end_processes() {
  local spare_sudo=false
  if [[ $1 == --spare-sudo ]]; then
    spare_sudo=true
    shift
  fi
  local limit=$1 pid name left deadline
  shift
  for pid in $("$@"); do kill -TERM "$pid" 2>/dev/null; done
  deadline=$((SECONDS + 5))
  while [[ -n $("$@") ]] && ((SECONDS < deadline)); do sleep 0.1; done
  [[ $limit == ever ]] || deadline=$((SECONDS + limit))
  # What lists them may fail on a process that ends as it looks: what it found stands.
  while left=$("$@"); [[ -n $left ]]; do
    [[ $limit != ever ]] && ((SECONDS >= deadline)) && return 1
    for pid in $left; do
      name=""
      if $spare_sudo; then read -r name 2>/dev/null <"/proc/$pid/comm"; fi
      [[ $name == sudo ]] || kill -KILL "$pid" 2>/dev/null
    done
    sleep 0.1
  done
  return 0
}
