#!/bin/sh
# one_rank_source.sh PROGRAM ARGS...: runs PROGRAM with ARGS, but on the MPI rank named by
# ZELKA_BAD_RANK the file after -G becomes ZELKA_BAD_SOURCE, so that one rank alone fails (or
# reads another network) while the others go on.
program=$1
shift
if [ -n "${ZELKA_BAD_RANK:-}" ] && [ "${OMPI_COMM_WORLD_RANK:-${PMI_RANK:-}}" = "$ZELKA_BAD_RANK" ]; then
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
