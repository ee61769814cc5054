/*
 * Passes the host platform and the wrapped arguments to ProgramMain, whose result is the exit
 * code.
 */
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/platform.h"
#include "platform/process/program_arguments.h"

int main(int argc, char** argv) {
  return app::ProgramMain(platform::HostPlatform(),
                          platform::ProgramArguments(argc, argv));
}
