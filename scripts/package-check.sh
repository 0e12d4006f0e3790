#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a workstation
# meets it: control fields; Depends against dpkg-shlibdeps and against what the
# installed programs really load; apt's resolution on a system with nothing
# installed; the programs unpacked into a scratch root and run there on a demo
# they create; manual pages, desktop entry and icon.
#   scripts/package-check.sh [BUILD_DIR]
# SAGRES_KEEP_TEST_FILES=1 keeps the scratch folder.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/sagres-package.XXXXXX")
if [ -n "${SAGRES_KEEP_TEST_FILES:-}" ]; then
  echo "scratch folder kept: $WORK"
else
  trap 'rm -rf "$WORK"' EXIT
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }
show() { sed 's/^/    /' "$1" | tail -n "${2:-30}" >&2; }
# Package names of a Depends-like list, one a line, alternatives split.
names() { tr ',|' '\n\n' | sed -E 's/\([^)]*\)//g; s/:[a-z0-9]+//; s/^[[:space:]]+//; s/[[:space:]]+$//' | grep -v '^$' | sort -u; }

# Loaded or run behind dpkg-shlibdeps' back: the QIBASE driver plugin, the
# embedded Firebird engine, isql-fb (run by sagres-demo), Qt's translations.
EXTRAS="libqt6sql6-ibase firebird3.0-server-core firebird3.0-utils qt6-translations-l10n"
# Of those, packages of data files the programs read (no loader sees them),
# each with the file read.
DATA_EXTRAS="qt6-translations-l10n:/usr/share/qt6/translations/qtbase_pt_BR.qm"

step "cpack"
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 || { show "$WORK/cpack.log"; die "cpack failed"; }
debs=("$WORK"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "expected one .deb in $WORK/pkg"
DEB=${debs[0]}
echo "$(basename "$DEB"), $(stat -c %s "$DEB") bytes"

step "control fields"
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = sagres-rr2014 ] || fail "Package is '$(field Package)'"
VERSION=$(field Version)
[[ $VERSION =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "Version '$VERSION' is not four numbers"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "Maintainer or Description missing"
field Depends | names >"$WORK/depends"
echo "Depends: $(field Depends)"

step "unpack into a scratch root"
R=$WORK/root
dpkg-deb -x "$DEB" "$R" || die "dpkg-deb -x failed"
BIN=$R/usr/bin
PROGRAMS=(sagres-export sagres-diff sagres-validate sagres-demo)
[ -x "$BUILD/src/app/sagres-rr2014" ] && PROGRAMS=(sagres-rr2014 "${PROGRAMS[@]}")
for p in "${PROGRAMS[@]}"; do
  [ -x "$BIN/$p" ] || die "$p is not in the package"
done
ls "$BIN" | sort >"$WORK/installed"
printf '%s\n' "${PROGRAMS[@]}" | sort | diff -u - "$WORK/installed" >&2 || fail "unexpected programs in /usr/bin"

step "binaries: no run path, nothing pointing into the checkout"
for p in "${PROGRAMS[@]}"; do
  if objdump -p "$BIN/$p" | grep -Eq '^[[:space:]]+(RPATH|RUNPATH)'; then fail "$p carries a run path"; fi
  for dir in "$SRC" "$BUILD"; do
    if grep -qF "$dir" "$BIN/$p"; then fail "$p mentions $dir"; fi
  done
  out=$("$BIN/$p" --version 2>&1)
  [ "$out" = "$p $VERSION" ] || fail "$p --version says '$out', the package is $VERSION"
done

step "Depends = dpkg-shlibdeps + $EXTRAS"
mkdir -p "$WORK/shlibdeps/debian" && : >"$WORK/shlibdeps/debian/control"
bins=()
for p in "${PROGRAMS[@]}"; do bins+=("$BIN/$p"); done
if ! (cd "$WORK/shlibdeps" && dpkg-shlibdeps -O "${bins[@]}") >"$WORK/shlibdeps.out" 2>"$WORK/shlibdeps.err"; then
  show "$WORK/shlibdeps.err"
  fail "dpkg-shlibdeps failed"
fi
{ sed 's/^shlibs:Depends=//' "$WORK/shlibdeps.out" | names; printf '%s\n' $EXTRAS; } | sort -u >"$WORK/expected"
diff -u "$WORK/expected" "$WORK/depends" >&2 || fail "Depends differs from what dpkg-shlibdeps finds plus the run-time plugins"

# Everything runs with the dynamic loader's trace on, to learn which files the
# programs (and the programs they start) really load.
mkdir -p "$WORK/ld"
traced() {
  local name=$1
  shift
  LD_DEBUG=files LD_DEBUG_OUTPUT="$WORK/ld/$name" "$@" >"$WORK/$name.log" 2>&1
}

step "installed sagres-demo creates a demo"
traced demo "$BIN/sagres-demo" --out "$WORK/demo" || { show "$WORK/demo.log"; die "sagres-demo failed"; }

step "installed sagres-export --summary on the demo"
traced summary "$BIN/sagres-export" --ini-dir "$WORK/demo" --summary || { show "$WORK/summary.log"; fail "--summary failed"; }
cat "$WORK/summary.log"
grep -q "^Banco: .*ZELT2014.FDB$" "$WORK/summary.log" || fail "--summary names no host database"
grep -q "^Conexão PCASP: ok$" "$WORK/summary.log" || fail "--summary did not open the PCASP database"

step "installed sagres-export writes January"
mkdir -p "$WORK/out"
traced export "$BIN/sagres-export" --ini-dir "$WORK/demo" --month 1 --entity 1 --out "$WORK/out" \
  --cpf-contador 111.444.777-35 --cpf-gestor 529.982.247-25 --on-question continue
code=$?
# 0 written, 1 written with errors logged
[ "$code" -le 1 ] || { show "$WORK/export.log"; fail "export ended with code $code"; }
for f in CadastrosAuxiliares.xml LancamentosContabeis.xml EmpenhoseRP.xml; do
  head -c 40 "$WORK/out/1/$f" 2>/dev/null | grep -q '^<?xml version="1.0" encoding="utf-8"?>' || fail "$f not written"
done

step "installed sagres-validate reads January"
traced validate "$BIN/sagres-validate" "$WORK/out/1" --month 1
code=$?
# 0 clean, 1 findings (the demo plants faults); 5 or 6 mean it could not read or was misused
[ "$code" -le 1 ] || { show "$WORK/validate.log"; fail "sagres-validate ended with code $code"; }
step "installed sagres-export writes January again; sagres-diff finds the same records"
[ -f "$WORK/out/1/MANIFEST.json" ] || fail "no MANIFEST.json beside the files"
traced export2 "$BIN/sagres-export" --ini-dir "$WORK/demo" --month 1 --entity 1 --out "$WORK/out" \
  --cpf-contador 111.444.777-35 --cpf-gestor 529.982.247-25 --on-question continue
code=$?
[ "$code" -le 1 ] || { show "$WORK/export2.log"; fail "second export ended with code $code"; }
[ -f "$WORK/out/1/anterior/CadastrosAuxiliares.xml" ] || fail "the replaced set is not in anterior/"
traced diff "$BIN/sagres-diff" "$WORK/out/1/anterior" "$WORK/out/1"
code=$?
[ "$code" -eq 0 ] || { show "$WORK/diff.log"; fail "sagres-diff ended with code $code on two runs of the same data"; }
grep -q "^Nenhuma diferença.$" "$WORK/diff.log" || fail "sagres-diff did not say the runs are the same"

DESKTOP=$R/usr/share/applications/sagres-rr2014.desktop
if [[ " ${PROGRAMS[*]} " == *" sagres-rr2014 "* ]]; then
  step "desktop entry and icon"
  [ -f "$DESKTOP" ] || die "no desktop entry"
  desktop-file-validate "$DESKTOP" >&2 || fail "desktop entry does not validate"
  [ "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$DESKTOP")" = sagres-rr2014 ] || fail "Exec is not sagres-rr2014"
  icon=$(sed -n 's/^Icon=//p' "$DESKTOP")
  [ -f "$R/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] && [ -f "$R/usr/share/icons/hicolor/48x48/apps/$icon.png" ] \
    || fail "icon '$icon' not installed"
  # The launch the entry documents is the one the installed program accepts.
  read -r -a launch <<<"$(sed -n 's/^X-ZELT-Launch=//p' "$DESKTOP")"
  [ "${launch[0]:-}" = sagres-rr2014 ] && [ ${#launch[@]} -eq 3 ] || die "X-ZELT-Launch is not 'sagres-rr2014 MARKER USER'"

  step "installed sagres-rr2014 starts on the demo with the documented launch"
  QT_QPA_PLATFORM=offscreen SAGRES_PROGRAM_DIR="$WORK/demo" SAGRES_SCREENSHOT="$WORK/gui.png" \
    traced gui "$BIN/sagres-rr2014" "${launch[1]}" pacote || { show "$WORK/gui.log"; fail "sagres-rr2014 failed"; }
  [ -s "$WORK/gui.png" ] || fail "sagres-rr2014 showed no window"
fi

step "manual pages follow --help"
for p in "${PROGRAMS[@]}"; do
  page=$R/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || { fail "no manual page for $p"; continue; }
  LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$page" 2>"$WORK/man-$p.warn" \
    | sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' >"$WORK/man-$p.txt"
  [ -s "$WORK/man-$p.warn" ] && { show "$WORK/man-$p.warn"; fail "groff warns on the page of $p"; }
  grep -q "$p $VERSION" "$WORK/man-$p.txt" || fail "manual page of $p is not of version $VERSION"
  "$BIN/$p" --help 2>/dev/null | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u >"$WORK/options-$p"
  [ -s "$WORK/options-$p" ] || fail "$p --help lists no option"
  while read -r option; do
    grep -qF -- "$option" "$WORK/man-$p.txt" || fail "manual page of $p lacks $option"
  done <"$WORK/options-$p"
done

step "Depends names only what the programs load"
# Objects the loader mapped, and programs that loaded them (isql-fb).
sed -nE 's/^ *[0-9]+:[[:space:]]+calling init: (\/.*)$/\1/p
         s/^ *[0-9]+:[[:space:]]+file=.*needed by (\/[^ ]+) \[[0-9]+\]$/\1/p' "$WORK"/ld/* \
  | grep -v "^$R/" | sort -u >"$WORK/loaded"
[ -s "$WORK/loaded" ] || die "the loader trace is empty"
# dpkg knows a file by the path its package ships; with /usr merged the
# loader may name it through /lib or through a symbolic link.
while read -r path; do
  real=$(readlink -f "$path")
  for p in "$path" "$real"; do
    echo "$path	$p"
    case $p in
      /usr/lib/* | /usr/bin/* | /usr/sbin/*) echo "$path	${p#/usr}" ;;
      /lib/* | /lib64/* | /bin/* | /sbin/*) echo "$path	/usr$p" ;;
    esac
  done
done <"$WORK/loaded" | sort -u >"$WORK/candidates"
cut -f2 "$WORK/candidates" | xargs -r dpkg-query -S 2>/dev/null | grep -v '^diversion ' >"$WORK/owners" || true
declare -A owner=()
while IFS= read -r line; do
  file=${line##*: }
  pkgs=${line%: *}
  owner[$file]=$pkgs
done <"$WORK/owners"
: >"$WORK/loaded-packages"
: >"$WORK/owned"
while IFS=$'\t' read -r path candidate; do
  if [ -n "${owner[$candidate]:-}" ]; then
    echo "${owner[$candidate]}" | names >>"$WORK/loaded-packages"
    echo "$path" >>"$WORK/owned"
  fi
done <"$WORK/candidates"
sort -u -o "$WORK/loaded-packages" "$WORK/loaded-packages"
sort -u "$WORK/owned" | comm -23 "$WORK/loaded" - >"$WORK/unowned"
[ -s "$WORK/unowned" ] && { show "$WORK/unowned"; fail "the programs load files no Debian package ships"; }
for entry in $DATA_EXTRAS; do
  pkg=${entry%%:*}
  file=${entry#*:}
  dpkg-query -S "$file" 2>/dev/null | grep -q "^$pkg: " || fail "$pkg does not ship $file, which the programs read"
  echo "$pkg" >>"$WORK/loaded-packages"
done
sort -u -o "$WORK/loaded-packages" "$WORK/loaded-packages"
comm -23 "$WORK/depends" "$WORK/loaded-packages" >"$WORK/unused"
[ -s "$WORK/unused" ] && { show "$WORK/unused"; fail "Depends names packages the programs load nothing from"; }
echo "loaded: $(wc -l <"$WORK/loaded") files from $(wc -l <"$WORK/loaded-packages") packages"

step "apt installs it on a system with nothing installed"
: >"$WORK/empty-status"
# Without Recommends: what the programs need must not hang on another
# package's recommendation, which a workstation may switch off.
if apt-get -s -o Dir::State::status="$WORK/empty-status" -o Debug::NoLocking=1 -o APT::Install-Recommends=false \
  install "$DEB" >"$WORK/apt.log" 2>&1; then
  sed -nE 's/^Inst ([^ :]+).*/\1/p' "$WORK/apt.log" | sort -u >"$WORK/fresh"
  grep -qx sagres-rr2014 "$WORK/fresh" || fail "apt would not install sagres-rr2014"
  # What the programs load must arrive with the package, or be part of every
  # Debian system (Essential or Priority required).
  while read -r pkg; do
    grep -qx "$pkg" "$WORK/fresh" && continue
    apt-cache show --no-all-versions "$pkg" 2>/dev/null | grep -Eqx 'Priority: required|Essential: yes' && continue
    fail "the programs load files of $pkg, which apt does not bring with the package"
  done <"$WORK/loaded-packages"
  echo "apt brings $(wc -l <"$WORK/fresh") packages"
else
  show "$WORK/apt.log"
  fail "apt cannot resolve the package's Depends (are the package lists there? apt-get update)"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$DEB") checked"
