# Shared by the install tests: failures, scratch folders, and the checks that
# an installed qv lists a directory and knows its version.

# Stops the test with a message on standard error.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Stops the test unless every command named is on PATH.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            fail "$tool is missing (scripts/setup --test installs it)"
    done
}

# A scratch folder in $scratch, removed when the test ends.
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/qv-install.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
}

# Runs qv ($1, then its arguments) in a new session, so that it has no
# terminal to paint or wait on; standard output goes to $scratch/out and the
# exit status to $status.
run_without_terminal() {
    status=0
    setsid -w "$@" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
}

# Checks that the qv at $1 lists a directory of known entries, one column,
# in name order (upper case first), with the dot file left out.
check_lists_directory() {
    local qv=$1 dir="$scratch/listed"
    mkdir -p "$dir/sub"
    printf hello >"$dir/alpha.txt"
    head -c 12345 /dev/zero >"$dir/SETUP.EXE"
    : >"$dir/.hidden"
    touch -d '1990-10-09 17:45:10' "$dir/alpha.txt"
    touch -d '1990-12-24 23:59:59' "$dir/SETUP.EXE"
    touch -d '1991-02-11 09:30:00' "$dir/sub"

    run_without_terminal "$qv" /1 "C:$dir"
    [ "$status" -eq 0 ] || fail "$qv /1 C:$dir: status $status: $(cat "$scratch/err")"
    [ ! -s "$scratch/err" ] || fail "$qv wrote to standard error: $(cat "$scratch/err")"

    local rule
    rule=$(printf '\342\224\200%.0s' $(seq 45))  # U+2500 in UTF-8, whatever the locale
    local expected=(
        "Filespec: C:${dir//\//\\}\\*.*"
        "$rule"
        "SETUP    EXE  12345 12/24/1990 23:59:58 ---A"
        "alpha    txt      5 10/09/1990 17:45:10 ---A"
        "sub           <dir> 02/11/1991 09:30:00 ----"
        "$rule"
        "3 Files,  12,350 Used,  "
    )
    local lines=()
    mapfile -t lines <"$scratch/out"
    [ "${#lines[@]}" -eq "${#expected[@]}" ] ||
        fail "$qv listed ${#lines[@]} lines, not ${#expected[@]}:$(printf '\n%s' "${lines[@]}")"
    [[ ${lines[0]} == "Vol: "*"   ${expected[0]}" ]] || fail "header: '${lines[0]}'"
    local i
    for i in 1 2 3 4 5; do
        [ "${lines[i]}" = "${expected[i]}" ] ||
            fail "line $((i + 1)): '${lines[i]}', not '${expected[i]}'"
    done
    [[ ${lines[6]} =~ ^"${expected[6]}"[0-9,]+" Alloc,  "[0-9,]+" Free"$ ]] ||
        fail "summary: '${lines[6]}'"
}

# Checks that the qv at $1 prints "qv $2" for --version, with status 0.
check_version() {
    local qv=$1 version=$2
    run_without_terminal "$qv" --version
    [ "$status" -eq 0 ] || fail "$qv --version: status $status"
    [ "$(cat "$scratch/out")" = "qv $version" ] ||
        fail "$qv --version printed '$(cat "$scratch/out")', not 'qv $version'"
}
