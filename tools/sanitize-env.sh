# Shared by tools/sanitize-suite and fuzz/run: one clang build with AddressSanitizer
# and UndefinedBehaviorSanitizer (and libFuzzer's coverage) in build-sanitize/.
# Source it from the repository root; it defines sanitize_configure.

SANITIZE_BUILD="$PWD/build-sanitize"
SANITIZE_SUPPRESSIONS="$PWD/tools/sanitize.supp"

sanitize_configure() {
    if ! command -v clang++ >/dev/null; then
        echo "clang++ is needed (apt-get install clang libclang-rt-dev)" >&2
        return 1
    fi
    mkdir -p "$SANITIZE_BUILD"
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$SANITIZE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        "${launcher[@]}" -DCORVELLA_FUZZ=ON \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
        >"$SANITIZE_BUILD/configure.log" 2>&1 || { cat "$SANITIZE_BUILD/configure.log" >&2; return 1; }
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$SANITIZE_SUPPRESSIONS:print_suppressions=0"
