# shellcheck shell=bash
# The one clang tree, build/sanitize, sourced by scripts/sanitize and scripts/fuzz: the host's
# code is compiled once with AddressSanitizer and UndefinedBehaviorSanitizer, and both the unit
# tests (linked with the sanitizers) and the fuzz targets (linked with libFuzzer as well) are
# linked from it, so each source is compiled once for both. Only the libraries the fuzz targets
# link add the fuzzer's coverage instrumentation and -O1 (host/fuzz/CMakeLists.txt).
sanitizer_tree=build/sanitize

# Configures the tree and builds the targets; extra CMake settings may follow the targets
# after "--". Lanes that run beside each other take turns, so one tree is never built twice
# at once.
# usage: build_sanitizer_tree <target>… [-- <cmake setting>…]
build_sanitizer_tree() {
  local targets=() settings=()
  while (($#)) && [[ $1 != -- ]]; do
    targets+=("$1")
    shift
  done
  [[ ${1:-} == -- ]] && shift
  settings=("$@")
  # -O0 for what only the unit tests run: it compiles faster than -O1, and the sanitizers check
  # at least as much. The fuzzed code is at -O1 (host/fuzz/CMakeLists.txt).
  local flags="-O0 -g -fsanitize=address,undefined -fno-sanitize-recover=all \
-fno-omit-frame-pointer"
  mkdir -p "$sanitizer_tree"
  (
    flock 9
    CC=clang CXX=clang++ cmake -S . -B "$sanitizer_tree" -DCMAKE_BUILD_TYPE=Debug \
      -DHOST_TESTS=ON -DHOST_FUZZ=ON "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "${settings[@]}" >/dev/null
    cmake --build "$sanitizer_tree" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
  ) 9>"$sanitizer_tree.lock"
}
