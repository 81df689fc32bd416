# Sourced: the environment of the project's Wine prefixes. "--wow64" selects the 64-bit prefix.
# BRAMBIX_WINE_ROOT moves the prefixes (each developer or helper may keep its own).
BRAMBIX_WINE_ROOT=${BRAMBIX_WINE_ROOT:-$HOME/.cache/brambix-wine}
if [ "${1:-}" = "--wow64" ]; then
  export WINEPREFIX=$BRAMBIX_WINE_ROOT/win64
  unset WINEARCH
  [ -n "${BRAMBIX_DISPLAY64:-}" ] && export DISPLAY=$BRAMBIX_DISPLAY64
else
  export WINEPREFIX=$BRAMBIX_WINE_ROOT/win32
  export WINEARCH=win32
  [ -n "${BRAMBIX_DISPLAY32:-}" ] && export DISPLAY=$BRAMBIX_DISPLAY32
fi
export WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=d}
# The product's users run a Chinese Windows: system code page 936.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
