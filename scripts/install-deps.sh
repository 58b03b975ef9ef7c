#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tavrin needs.
# Idempotent: packages already present are skipped, and the package lists are refreshed
# only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format clang libclang-rt-14-dev
  # Qt 6.4 and the libraries on top of it
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev
  qt6-websockets-dev qt6-httpserver-dev qt6-pdf-dev qt6-multimedia-dev qt6-svg-dev
  qt6-qpa-plugins qt6-translations-l10n libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev libgumbo-dev libxml2-dev libgif-dev libpq-dev zlib1g-dev
  # Snowball stemmers and the Russian dictionary forms (Hunspell, hunspell-ru) of the local AI service
  libstemmer-dev libhunspell-dev hunspell-ru
  # QML modules the application and its tests import at run time
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtquick-pdf qml6-module-qtmultimedia
  qml6-module-qttest qml6-module-qt-labs-platform qml6-module-qtqml-statemachine
  # the file dialog's own (non-native) implementation lists folders through this
  qml6-module-qt-labs-folderlistmodel
  # fonts: Cyrillic text and the Material icon set
  fonts-dejavu-core fonts-material-design-icons-iconfont
  # colour emoji in titles and notes
  fonts-noto-color-emoji
  # local backend
  postgresql-15 postgresql-contrib curl openssl jq
  # the local document converter: LibreOffice without its desktop parts, pandoc for Markdown, EPUB
  # and FictionBook, poppler for PDFs; bubblewrap sandboxes each run (unshare of util-linux at least
  # takes its network away where no sandbox can be made)
  libreoffice-writer-nogui libreoffice-calc-nogui pandoc poppler-utils util-linux bubblewrap
  # headless UI, screenshots and the credential store for tests
  xvfb xauth x11-utils imagemagick dbus dbus-x11 gnome-keyring libsecret-tools
  # media stack for dictation
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good pulseaudio
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
