# Source it. need <command> <Debian package>: stops the script with a plain message when the
# machine lacks a program it needs, instead of a bare "command not found" halfway through.
need() {
    command -v "$1" > /dev/null 2>&1 && return 0
    echo "FAIL: $1 is missing (Debian package $2): run scripts/install-deps.sh" >&2
    exit 1
}
