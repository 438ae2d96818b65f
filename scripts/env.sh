# Sourced by the run and test scripts: compiler cache shared by every clone of the project on
# this machine (paths inside the tree are hashed relative to it), and the build's parallelism.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPILERCHECK=content
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
JOBS="${JOBS:-$(nproc)}"
PRESET="${PRESET:-default}"
configure_and_build() {
  cmake --preset "$PRESET" -S "$ROOT" >/dev/null
  cmake --build --preset "$PRESET" -j "$JOBS" "$@"
}
