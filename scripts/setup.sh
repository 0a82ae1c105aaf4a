#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools libqt6svg6 libgl-dev qt6-image-formats-plugins
  zlib1g-dev libbrotli-dev libpolyclipping-dev libjpeg-dev libpcre2-dev
  libfontconfig-dev libqpdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libharfbuzz-bin libharfbuzz-dev qpdf poppler-utils ghostscript
  clang libclang-rt-14-dev
  unicode-data python3 python3-fonttools python3-brotli python3-ufolib2 python3-glyphslib python3-openstep-plist
  python3-defcon fontmake python3-booleanoperations
  fonts-dejavu-core fonts-noto-core fonts-liberation2 opentype-sanitizer fonts-cantarell woff2 ttfautohint
  fonts-sil-charis fonts-sil-gentiumplus fonts-sil-andika fonts-sil-doulos fonts-sil-scheherazade
  fonts-sil-padauk fonts-sil-abyssinica fonts-sil-awami-nastaliq fonts-sil-annapurna
  fonts-noto-cjk potrace time libxml2-utils weasyprint xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Font packages from the npm registry, pinned, installed into a per-user
# cache folder unless that version is there already. Only their font files
# are used: --ignore-scripts, font packages need no install step, and none
# is run.
install_npm_fonts() {
  local folder="$1"
  shift
  local missing=0 p name version
  for p in "$@"; do
    name="${p%@*}" version="${p##*@}"
    grep -qs "\"version\": \"$version\"" "$folder/node_modules/$name/package.json" || missing=1
  done
  [ "$missing" -eq 1 ] || return 0
  if ! command -v npm >/dev/null 2>&1; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get install -y -qq --no-install-recommends npm >/dev/null
  fi
  mkdir -p "$folder"
  npm install --prefix "$folder" --no-audit --no-fund --silent --ignore-scripts "$@"
}

# Variable web fonts the tests read (tests/support/testmain.cpp hands their
# folder to the tests as QM_WEB_FONTS).
install_npm_fonts "${QM_WEB_FONTS:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmark/webfonts}" \
  @fontsource-variable/roboto-flex@5.3.2 @fontsource-variable/recursive@5.3.0
# The benchmarks' own fonts (QM_BENCH_FONTS): a CFF2 variable font for
# bench_memory, Source Sans 3 VF.
install_npm_fonts "${QM_BENCH_FONTS:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmark/benchfonts}" source-sans@3.52.0

