/*
 * Passes the command line to ProgramMain and returns its exit code.
 */
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
  return app::ProgramMain(platform::ProgramArguments(argc, argv));
}
