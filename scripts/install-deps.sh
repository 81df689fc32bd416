#!/usr/bin/env bash
# Installs, from Debian's archive, what building and testing need and the machine lacks:
# the i686 mingw-w64 cross compiler (posix threads), Wine (32-bit, plus wine64 for the WOW64 tests),
# Xvfb and xauth for windows without a screen, ImageMagick for screenshots and artwork, xdotool for
# input, a CJK font (WenQuanYi Micro Hei) with Wine's own fonts, cmake and GoogleTest's sources,
# and the locales package to generate zh_CN.UTF-8 (system code page 936 under Wine).
set -euo pipefail
packages=(g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686 wine wine32:i386 wine64
          fonts-wine xvfb xauth imagemagick xdotool fonts-wqy-microhei locales cmake googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "generating locale zh_CN.UTF-8"
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
