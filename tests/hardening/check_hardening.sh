#!/usr/bin/env bash
# Reads built executables back and fails where a protection is missing:
#   PIE        an ELF of type DYN flagged PIE
#   RELRO      a GNU_RELRO segment (relocations read-only after start)
#   BIND_NOW   every symbol bound at start (with RELRO: full RELRO, no writable GOT)
#   SSP        the stack protector's __stack_chk_fail among the imports
#   FORTIFY    (when asked for) no plain printf-family import: the fortified headers turn
#              every direct call of these into its __*_chk form, so a plain one means code
#              built without FORTIFY. vsnprintf is left out: the C++ library passes its
#              address (std::to_string), and a call through a pointer is never fortified.
#   check_hardening.sh FORTIFY(0|1) LIST   LIST: a file with one executable per line
# Prints one line per executable that lacks anything, naming what it lacks.
set -u
fortify=$1 list=$2
command -v readelf >/dev/null || { echo "skipped: readelf is not installed"; exit 77; }
plain_printf='printf|fprintf|sprintf|snprintf|vprintf|vfprintf|vsprintf|dprintf|vdprintf'

status=0 count=0
while IFS= read -r exe; do
  [[ -n $exe ]] || continue
  [[ -f $exe ]] || { echo "$exe: not built"; status=1; continue; }
  count=$((count + 1))
  missing=()
  readelf -hW "$exe" | grep -q 'Type:[[:space:]]*DYN' && readelf -dW "$exe" | grep -q 'FLAGS_1.*PIE' || missing+=(PIE)
  readelf -lW "$exe" | grep -q GNU_RELRO || missing+=(RELRO)
  readelf -dW "$exe" | grep -qE '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || missing+=(BIND_NOW)
  imports=$(readelf --dyn-syms -W "$exe" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
  grep -qx '__stack_chk_fail' <<<"$imports" || missing+=(SSP)
  if [[ $fortify == 1 ]]; then
    plain=$(grep -xE "$plain_printf" <<<"$imports" | tr '\n' ' ')
    [[ -z $plain ]] || missing+=("FORTIFY (plain ${plain% })")
  fi
  if ((${#missing[@]})); then
    echo "$(basename "$exe"): no $(IFS=,; echo "${missing[*]}" | sed 's/,/, no /g')"
    status=1
  fi
done <"$list"
((count > 0)) || { echo "no executable to check in $list"; exit 1; }
((status == 0)) && echo "$count executables: PIE, full RELRO, stack protector$([[ $fortify == 1 ]] && echo ", FORTIFY")"
exit $status
