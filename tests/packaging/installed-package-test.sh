#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root (dpkg -x, as
# an installation lays it out) and runs the installed programs from there, on folders of
# their own, outside the build tree.
# Arguments: the build tree, the source tree, the project's version.
set -euo pipefail
build=$1 source=$2 version=$3

if ! command -v dpkg-deb >/dev/null; then
  echo "Skipped: dpkg-deb is not installed, so no Debian package can be made or unpacked here."
  exit 77
fi

fail() { echo "FAILED: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack could not build the package"; }
deb=$(echo "$scratch"/out/tarvelo_"$version"_*.deb)
[ -f "$deb" ] || fail "no package tarvelo_${version}_*.deb in $(ls "$scratch/out")"
[ "$(dpkg-deb -f "$deb" Package)" = tarvelo ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package has version $(dpkg-deb -f "$deb" Version)"

root=$scratch/root
dpkg -x "$deb" "$root"
usr=$(realpath "$root/usr")

# The layout.
for file in bin/tarvelo bin/tarvelo-admin share/applications/tarvelo.desktop \
            share/man/man1/tarvelo-admin.1.gz share/icons/hicolor/scalable/apps/tarvelo.svg; do
  [ -f "$usr/$file" ] || fail "the package has no $file"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/tarvelo.png
  [ -f "$icon" ] || fail "the package has no ${size}x${size} icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width $height" = "$size $size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done
desktop-file-validate "$usr/share/applications/tarvelo.desktop" || fail "desktop-file-validate refuses the menu entry"
manual=$(gzip -dc "$usr/share/man/man1/tarvelo-admin.1.gz")
grep -q '^\.TH TARVELO-ADMIN "1"' <<<"$manual" || fail "the manual page has no title line"
grep -q "program\\\\-folder" <<<"$manual" || fail "the manual page does not list the commands"

# Every file of resources/ that the programs read at run time, as it is in the sources.
runtimeFiles() { (cd "$1" && find . -type f ! -path './toolbar/*' ! -name '*.qrc' | sort); }
[ "$(runtimeFiles "$source/resources")" = "$(runtimeFiles "$usr/share/tarvelo")" ] \
  || fail "share/tarvelo does not hold the run-time files of resources/: $(diff <(runtimeFiles "$source/resources") <(runtimeFiles "$usr/share/tarvelo") || true)"
while read -r file; do
  cmp -s "$source/resources/$file" "$usr/share/tarvelo/$file" || fail "share/tarvelo/$file differs from resources/$file"
done < <(runtimeFiles "$source/resources")

# The dependencies: the package of every library the programs link.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libraries=$(ldconfig -p)
depends=$(dpkg-deb -f "$deb" Depends)
dependNames=$(sed 's/([^)]*)//g; s/[,|]/\n/g' <<<"$depends" | tr -d ' ')
for program in tarvelo tarvelo-admin; do
  for soname in $(readelf -d "$usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v name="$soname" '$1 == name && /x86-64|'"${multiarch%%-*}"'/ && !found {print $NF; found = 1}' <<<"$libraries")
    [ -n "$path" ] || fail "$program links $soname, which is not installed"
    package=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || true)
    package=${package%%:*}
    [ -n "$package" ] || fail "no Debian package holds $path, linked by $program"
    grep -qxF "$package" <<<"$dependNames" || fail "Depends lacks $package (for $soname of $program): $depends"
  done
done

# The installed programs, with a home of their own.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_DATA_HOME=$scratch/home/data \
       XDG_CACHE_HOME=$scratch/home/cache XDG_RUNTIME_DIR=$scratch/home/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
admin=$usr/bin/tarvelo-admin
[ "$("$admin" --version)" = "tarvelo-admin $version" ] || fail "tarvelo-admin --version says $("$admin" --version)"
# The program answers without a window system.
shown=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/tarvelo" --version)
[ "$shown" = "tarvelo $version" ] || fail "tarvelo --version says $shown"

"$admin" demo "$scratch/demo" >"$scratch/demo.log" 2>&1 || { cat "$scratch/demo.log"; fail "tarvelo-admin demo failed"; }
rows=$(echo sales | "$admin" query "$scratch/demo/shipments.db" "Select * from Shipments" \
         --workgroup "$scratch/demo/workgroup.db" --user sales | wc -l)
[ "$rows" -gt 100 ] || fail "the installed demo database holds $rows lines of shipments"

# The program's folder of the installed programs is the installed share/tarvelo, and every
# installed file is found there by its name.
[ "$("$admin" program-folder)" = "$usr/share/tarvelo" ] || fail "the program's folder is $("$admin" program-folder)"
while read -r file; do
  name=${file#./}
  [ "$("$admin" program-folder --file "$name")" = "$usr/share/tarvelo/$name" ] || fail "$name is not found"
done < <(runtimeFiles "$usr/share/tarvelo")
if "$admin" program-folder --file "no such label.rpt" 2>"$scratch/missing.txt"; then
  fail "a missing definition was reported as found"
fi
grep -qF "\"no such label.rpt\" in the program's folder $usr/share/tarvelo" "$scratch/missing.txt" \
  || fail "the message for a missing definition: $(cat "$scratch/missing.txt")"

# A report definition of the installed tree, printed by the installed tool: the customer
# schedule over the demo's orders of that customer.
signIn=(--workgroup "$scratch/demo/workgroup.db" --user shipping)
echo shipping | "$admin" query "$scratch/demo/shipments.db" "SELECT Shipments.CustomerPO AS PONumber, \
    Shipments.ReqShipDate AS PODate, Shipments.JobNum, Shipments.WorkOrder AS [Job Description], \
    Shipments.Quantity, Shipments.ReqShipDate INTO Report FROM Shipments WHERE Shipments.Customer = 'Virirezuzo'" \
    "${signIn[@]}" >/dev/null
order=$(echo shipping | "$admin" query "$scratch/demo/shipments.db" "SELECT TOP 1 PONumber FROM Report ORDER BY PONumber" \
          "${signIn[@]}" | sed -n '2{s/["\r]//g;p}')
[ -n "$order" ] || fail "the demo has no orders of the customer to print"
definition=$("$admin" program-folder --file "daily virirezuzo report.rpt")
[ "$definition" = "$usr/share/tarvelo/daily virirezuzo report.rpt" ] || fail "the schedule's definition is $definition"
echo shipping | "$admin" print "$definition" --db "$scratch/demo/shipments.db" "${signIn[@]}" --pdf "$scratch/schedule.pdf" \
  || fail "tarvelo-admin print of the installed definition failed"
printed=$(pdftotext -layout "$scratch/schedule.pdf" -)
grep -q "Virirezuzo Production Schedule" <<<"$printed" || fail "the printed schedule has no title: $printed"
grep -qF "Purchase Order $order" <<<"$printed" || fail "the printed schedule lacks order $order: $printed"

# A site's own folder, set by the administrator, is used instead.
mkdir -p "$scratch/site" && touch "$scratch/site/box label.rpt"
"$admin" options --program-folder "$scratch/site" >/dev/null
[ "$("$admin" program-folder --file "BOX LABEL.rpt")" = "$scratch/site/box label.rpt" ] || fail "the site's folder is not used"
"$admin" options --program-folder "" >/dev/null

# An installed program never falls back to the sources, even without its installed files.
rm -rf "$usr/share/tarvelo"
[ "$("$admin" program-folder)" = "$usr/share/tarvelo" ] || fail "without share/tarvelo the program's folder is $("$admin" program-folder)"
echo "The package installs and runs: $(basename "$deb"), Depends: $depends"
