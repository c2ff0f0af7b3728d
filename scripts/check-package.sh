#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: lintian,
# appstreamcli and desktop-file-validate report no errors; the files it holds
# are the ones the README lists; unpacked into a temporary root, the viewer
# starts from there, for root and for another user, on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh dpkg-dev lintian appstream desktop-file-utils
deb="$(bash scripts/package.sh | tail -n 1)"
echo "package: $deb"

fail() { echo "check-package: $*" >&2; exit 1; }

echo "== lintian"
lintian --fail-on error --info "$deb"
echo "== appstreamcli validate"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "== desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop

echo "== contents against the README"
listed="$(sed -n '/^<!-- package files -->$/,/^<!-- end of package files -->$/p' README.md |
          grep '^/' | sort)"
[ -n "$listed" ] || fail "README.md lists no package files"
packed="$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' |
          while IFS= read -r path; do
            if [ -L "$path" ]; then echo "/$path -> $(readlink "$path")"; else echo "/$path"; fi
          done | sort)"
diff <(echo "$listed") <(echo "$packed") || fail "the package and the README disagree (< README, > package)"

echo "== brisca-book from the unpacked tree"
"$root/opt/brisca/brisca-book" pages "$root/opt/brisca/data/ミルテ.txt" >/dev/null ||
  fail "brisca-book pages fails on the default book"
QT_QPA_PLATFORM=offscreen "$root/opt/brisca/brisca-book" export --pdf \
  "$root/opt/brisca/data/ミルテ.txt" "$root/milte.pdf" >/dev/null ||
  fail "brisca-book export --pdf fails on the default book"
head -c 5 "$root/milte.pdf" | grep -q '^%PDF-' || fail "the exported PDF is no PDF"

echo "== the viewer from the unpacked tree"
chmod 755 "$root"
# Runs the unpacked viewer as the given user (empty: as this one) with its own
# home, until the first page file appears or 20 s pass; then ends it.
# Prints the page file it wrote, if any.
run_viewer() {
  local user="$1" home="$2" page="$3"
  mkdir -p "$home" && chmod 777 "$home"
  local as=()
  [ -n "$user" ] && as=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    LANG=C.UTF-8 "${as[@]}" "$root/opt/brisca/brisca" >"$home/viewer.log" 2>&1 &
  local pid=$!
  for _ in $(seq 200); do
    [ -s "$page" ] && grep -q '</html>' "$page" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null || { cat "$home/viewer.log" >&2; fail "the viewer ended by itself"; }
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
# The default book's name as the book list shows it (CP932, like the page).
book="$(printf 'ミルテ' | iconv -f UTF-8 -t CP932)"
# As root the data folder can be written: the first screen is the book list.
run_viewer "" "$root/home-root" "$root/opt/brisca/data/temp.htm"
grep -qF "$book" "$root/opt/brisca/data/temp.htm" || fail "the book list does not show the default book"
rm -f "$root/opt/brisca/data/temp.htm"
# Another user cannot write /opt/brisca/data: the viewer keeps its data in
# that user's own data folder.
user_page="$root/home-user/.local/share/brisca/data/temp.htm"
run_viewer 65534 "$root/home-user" "$user_page"
[ -f "$user_page" ] || fail "another user's viewer wrote no page file into $user_page"
grep -qF "$book" "$user_page" || fail "another user's book list does not show the default book"
[ -f "${user_page%/*}/brisca.ini" ] || fail "another user's settings file was not copied"
echo "another user: the book list is in $user_page"
echo "check-package: all checks passed"
