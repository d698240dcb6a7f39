/*
 * Sets the terminate handler and guards the streams before qv_main, whose result main returns.
 */
#include <exception>

#include "cli/cli.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    std::set_terminate(leave_on_terminate);
    guard_standard_streams();
    char** args = program_arguments(&argc, argv);
    return qv_main(argc, args);
}
