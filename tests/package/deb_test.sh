#!/usr/bin/env bash
# The Debian package: cpack builds it from the build tree, dpkg -x unpacks it
# into a scratch root, and the installed program, started headless in a
# fresh directory, shows its instruction document, finds its help, and
# reaches the main menu.  Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
debs=("$scratch"/pkg/tq_*.deb)
[ -f "${debs[0]}" ] || fail "no tq_*.deb made"
deb=${debs[0]}

# The packages the program needs at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libncursesw6 libsqlite3-0 arj; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

dpkg -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
[ -x "$usr/bin/tq" ] || fail "no usr/bin/tq"
[ -f "$usr/share/tq/kvt.hlp" ] || fail "no usr/share/tq/kvt.hlp"
for d in read_adr.txt rukovod.txt worker.txt; do
  [ -f "$usr/share/tq/doc/$d" ] || fail "no usr/share/tq/doc/$d"
done

# A first start in a fresh directory: the address document in the viewer
# (F2 leaves it), F1 on the enterprise form shows its help topic, Esc twice
# leaves the form; after the classifier is made the document and the form
# come once more; the main menu; F10 ends the program.
home="$scratch/home"
mkdir "$home"
printf '%s' '<screen><F2><F1><screen><Esc><Esc><F2><Esc><screen><F10>' >"$scratch/keys"
status=0
(cd "$home" && timeout 60 "$usr/bin/tq" --keys "$scratch/keys" --today 15/03/2003) \
  >"$scratch/screens" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/err" >&2; fail "tq ended with status $status"; }
grep -q "УКАЗАТЕЛИ АДРЕСА ПО УМОЛЧАНИЮ" "$scratch/screens" || fail "the address document was not shown"
grep -q "Реквизиты предприятия и общие настройки." "$scratch/screens" || fail "the help topic was not found"
grep -q "F1  Список сотрудников" "$scratch/screens" || fail "the main menu was not reached"
cmp -s "$home/zarplata/doc/rukovod.txt" "$usr/share/tq/doc/rukovod.txt" || fail "the documents were not installed"
echo "ok: $(basename "$deb")"
