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

package=cpp-httplib
version=0.11.4+ds-1+deb12u1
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
# Whether the downloads hold `name` with the pinned checksum.
pinned() {
  [ -f "$cache/downloads/$1" ] && echo "$2  $cache/downloads/$1" | sha256sum --check --status
}

# The source package through apt-get, from the archives this machine's apt is configured with
# (their deb lines read as deb-src, in a private list directory: the system's apt is untouched).
download_source() {
  local apt="$cache/apt"
  rm -rf "$apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/sources.list"
  [ -f /etc/apt/sources.list ] && sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    sed -n 's/^deb /deb-src /p' "$f" >>"$apt/sources.list"
  done
  local options=(-q -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                 -o "APT::Sandbox::User=$(id -un)"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  echo "cpp-httplib: fetching the source package $package $version"
  apt-get "${options[@]}" update >/dev/null
  (cd "$cache/downloads" && apt-get "${options[@]}" source --download-only "$package=$version" >/dev/null 2>&1)
}

if ! pinned "$orig" "$orig_sha256" || ! pinned "$debian" "$debian_sha256"; then
  download_source
  for pair in "$orig $orig_sha256" "$debian $debian_sha256"; do
    read -r name sha256 <<<"$pair"
    if ! pinned "$name" "$sha256"; then
      echo "cpp-httplib: $name is missing or does not have the pinned checksum $sha256" >&2
      exit 1
    fi
  done
fi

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
