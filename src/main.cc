#include "cli/cli.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    guard_standard_streams();
    return qv_main(argc, argv);
}
