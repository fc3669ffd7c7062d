#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libasio-dev libbrotli-dev nlohmann-json3-dev zlib1g-dev libssl-dev openssl patch xz-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  clang-14 libclang-rt-14-dev
  # the C++ layout check (scripts/check-format.sh) and the QML lint (qmllint, a test of the App)
  clang-format-14 qt6-declarative-dev-tools qml6-module-qtqml
  qt6-base-dev qt6-declarative-dev qt6-svg-dev qt6-tools-dev libqt6svg6 qt6-charts-dev qml6-module-qtcharts
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qt-labs-folderlistmodel
  libgl1-mesa-dev libxkbcommon-dev
  iso-codes fonts-noto-cjk fonts-dejavu-core
  xvfb xauth curl python3
  chromium python3-requests iproute2
  # rendering the icons, checking the menu entry and the package, finding the window in tests
  librsvg2-bin desktop-file-utils x11-utils dpkg-dev
  # checking the core's service unit (systemd-analyze)
  systemd
  # the desktop around the window: the keyring (and one on a private bus in the tests), the
  # desktop's proxy settings
  qtkeychain-qt6-dev libqt6keychain1 libsecret-1-0 gnome-keyring dbus libglib2.0-bin
  gsettings-desktop-schemas
  # interpreters and libraries that the tutorial's code samples are run with in the tests
  python3-six libwww-perl liblwp-protocol-https-perl php-cli php-curl ruby
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=300 update -q
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
fi

# Node.js and npm come with the machine image (they fetch the pinned UI assets); Debian's own
# npm conflicts with that Node.js, so only install Debian's when neither is present.
if ! command -v npm >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends nodejs npm
fi

# Pinned build-time assets (flags, glyphs, the simulator's city data), exactly as the lock file says.
cd "$(dirname "$0")/.."
if [ ! -d node_modules/flag-icons ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --ignore-scripts
fi

# cpp-httplib's source as Debian 12 ships it, checked and patched, for the build to compile with
# the project's request-line bound (third_party/cpp-httplib).
bash third_party/cpp-httplib/fetch.sh
