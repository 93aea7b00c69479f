#!/bin/sh
# one_rank.sh PROGRAM ARGS...: runs PROGRAM with ARGS, but on the MPI rank named by
# ZELKA_BAD_RANK the file after -G becomes ZELKA_BAD_SOURCE, so that one rank alone fails (or
# reads another network) while the others go on; and the rank named by ZELKA_KILL_RANK is killed
# (SIGKILL) ZELKA_KILL_AFTER seconds after its start.
program=$1
shift
rank=${OMPI_COMM_WORLD_RANK:-${PMI_RANK:-}}
if [ -n "${ZELKA_KILL_RANK:-}" ] && [ "$rank" = "$ZELKA_KILL_RANK" ]; then
  # $$ is this shell, which the exec below turns into PROGRAM.
  (sleep "${ZELKA_KILL_AFTER:-1}" && kill -KILL $$) >/dev/null 2>&1 &
fi
if [ -n "${ZELKA_BAD_RANK:-}" ] && [ "$rank" = "$ZELKA_BAD_RANK" ]; then
  count=$#
  replace=0
  for argument in "$@"; do
    if [ $replace = 1 ]; then
      argument=$ZELKA_BAD_SOURCE
      replace=0
    fi
    [ "$argument" = -G ] && replace=1
    set -- "$@" "$argument"
  done
  shift "$count"
fi
exec "$program" "$@"
