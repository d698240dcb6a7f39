# Writes one platform's manual from doc/qv.1.in: every line outside a block,
# and the lines of the blocks of that platform. A block opens with a line
# .\" [linux] or .\" [windows], may go on with the other platform's line
# (the text that the other platform gets instead), and closes with .\" [end];
# the marker lines themselves are left out.
#   awk -v platform=linux|windows [-v output=FILE] -f select-platform.awk qv.1.in
# Without output the page goes to standard output. A marker out of place
# stops it with status 1, and nothing is written.

function fail(message) {
    printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
    failed = 1
    exit 1
}

BEGIN {
    if (platform != "linux" && platform != "windows") {
        printf "select-platform.awk: platform is linux or windows, not '%s'\n", platform > "/dev/stderr"
        failed = 1
        exit 1
    }
    block = ""  # the platform whose text the open block holds now; "" outside
    had = ""    # the platforms the open block has held, between spaces
    lines = 0
}

/^\.\\" \[[a-z]*\]$/ {
    marker = substr($0, 6, length($0) - 6)
    if (marker == "end") {
        if (block == "") fail("[end] outside a block")
        block = ""
        next
    }
    if (marker != "linux" && marker != "windows") fail("no platform [" marker "]")
    if (block == "") {
        opened = FNR
        had = " "
    } else if (index(had, " " marker " ")) {
        fail("[" marker "] twice in one block")
    }
    block = marker
    had = had marker " "
    next
}

block == "" || block == platform { text[++lines] = $0 }

END {
    if (failed) exit 1
    if (block != "") {
        printf "%s:%d: the block opened here has no [end]\n", FILENAME, opened > "/dev/stderr"
        exit 1
    }
    if (output == "") output = "/dev/stdout"
    for (i = 1; i <= lines; i++) print text[i] > output
    close(output)
}
