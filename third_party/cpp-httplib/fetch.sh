#!/usr/bin/env bash
# Brings the source of the cpp-httplib that Debian 12 ships (libcpp-httplib-dev 0.11.4+ds-1+deb12u1)
# from Debian's archive, checks it against the pinned checksums, applies Debian's patches (the
# series, with the CVE-2023-26130 fix) and then ours (patches/), and splits the header into
# httplib.h and httplib.cc as Debian's build does. CMakeLists.txt beside this script builds the
# result, with the project's request-line bound, into the one cpp-httplib every program links.
#
# Output: .cache/cpp-httplib/split/ (git-ignored), with a stamp of what it was made from. Safe to
# run again: nothing is fetched or rewritten while the stamp matches.
set -euo pipefail
shopt -s nullglob

here="$(cd "$(dirname "$0")" && pwd)"
cache="$(cd "$here/../.." && pwd)/.cache/cpp-httplib"
out="$cache/split"

pool=http://deb.debian.org/debian/pool/main/c/cpp-httplib
orig=cpp-httplib_0.11.4+ds.orig.tar.xz
orig_sha256=8b1a5df569003b6a4f24c68489bbda5c64aec94697bdc9ebba5d79408b2ae7eb
debian=cpp-httplib_0.11.4+ds-1+deb12u1.debian.tar.xz
debian_sha256=a0adf8a38610806f6d94ba69839438635e5e6580775e28ff31d6a081e34f1484

# What the output is made from: this script (which holds the pins) and our patches, in order.
# CMakeLists.txt computes the same text to notice an output that is out of date.
stamp() {
  (cd "$here" && export LC_ALL=C && sha256sum fetch.sh patches/*.patch)
}

if [ -f "$out/stamp" ] && [ "$(cat "$out/stamp")" = "$(stamp)" ]; then
  exit 0
fi

mkdir -p "$cache/downloads"
# Downloads `name` unless a copy with the pinned checksum is there already.
fetch() {
  local name="$1" sha256="$2" file="$cache/downloads/$1"
  if [ -f "$file" ] && echo "$sha256  $file" | sha256sum --check --status; then
    return 0
  fi
  echo "cpp-httplib: fetching $name"
  curl -fsSL --retry 3 -o "$file.part" "$pool/$name"
  if ! echo "$sha256  $file.part" | sha256sum --check --status; then
    rm -f "$file.part"
    echo "cpp-httplib: $name does not have the pinned checksum $sha256" >&2
    exit 1
  fi
  mv "$file.part" "$file"
}
fetch "$orig" "$orig_sha256"
fetch "$debian" "$debian_sha256"

work="$(mktemp -d "$cache/work.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
tar -xJf "$cache/downloads/$orig" -C "$work/src" --strip-components=1
tar -xJf "$cache/downloads/$debian" -C "$work/src"

# Debian's series first (one patch name a line, applied with -p1 as quilt does), then ours.
while read -r name options; do
  case "$name" in '' | '#'*) continue ;; esac
  if [ -n "$options" ]; then
    echo "cpp-httplib: series line '$name $options' has options this script does not apply" >&2
    exit 1
  fi
  patch --batch --forward --quiet -p1 -d "$work/src" <"$work/src/debian/patches/$name"
done <"$work/src/debian/patches/series"
for p in "$here"/patches/*.patch; do
  patch --batch --forward --quiet -p1 -d "$work/src" <"$p"
done

python3 "$work/src/split.py" --out "$work/split" >/dev/null
cp "$work/src/LICENSE" "$work/split/LICENSE"
stamp >"$work/split/stamp"

rm -rf "$out"
mv "$work/split" "$out"
echo "cpp-httplib: Debian's 0.11.4+ds-1+deb12u1 with our patches is in $out"
