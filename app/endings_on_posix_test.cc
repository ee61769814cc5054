// Every way a run ends, run through the built program with standard output a
// pipe: what it writes there, byte for byte, and its exit code. Options and
// warnings must never change these texts. POSIX: signals, a shell's file-size
// limit and region locks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings = "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n";

// One area of 40 files.
bbs::testing::FixtureBbs Bbs(int16_t nodes) {
  return bbs::testing::OneAreaBbs(nodes, 40);
}

// WICKFOLD_ENDINGS_PROGRAM runs the cases against another build (an earlier
// release) to compare.
const char* Program() {
  const char* other = std::getenv("WICKFOLD_ENDINGS_PROGRAM");
  return other ? other : WICKFOLD_EXE;
}

// How a case's run is started and stopped.
enum class Ending {
  kPlain,          // runs to its end
  kInterrupt,      // SIGINT while it waits on a held lock
  kTerminate,      // SIGTERM while it waits on a held lock
  kFileSizeLimit,  // started from a shell with a one-block file-size limit
};

TEST(ProgramEndingsPosix, StandardOutputOfEveryEndingIsByteForByteAsItWas) {
  using Folder = testing::ScratchFolder;
  using Setup = std::function<void(const Folder&)>;
  struct Case {
    const char* label;
    Setup setup;
    std::vector<std::string> arguments;
    Ending ending;
    int code;  // the exit code, or for kTerminate the signal
    std::string out;
  };
  auto bbs = [](int16_t nodes, const std::string& settings = kSettings) -> Setup {
    return [nodes, settings](const Folder& f) {
      bbs::testing::WriteBbs(f.Path(), Bbs(nodes));
      if (!settings.empty()) f.Write("WICKFOLD.CFG", settings);
    };
  };
  const Setup wrong_version = [](const Folder& f) {
    bbs::testing::FixtureBbs b = Bbs(1);
    b.config.version = 100;
    bbs::testing::WriteBbs(f.Path(), b);
  };
  const Setup short_directory = [](const Folder& f) {
    bbs::testing::WriteBbs(f.Path(), Bbs(1));
    fs::resize_file(fs::path(f.Path()) / "SL/FILES/UPLOADS.SL2", 200);
    f.Write("WICKFOLD.CFG", kSettings);
  };
  const Setup read_only_list = [](const Folder& f) {
    bbs::testing::WriteBbs(f.Path(), Bbs(1));
    f.Write("WICKFOLD.CFG", kSettings);
    f.Write("ALL.TXT", "old\r\n");
    fs::permissions(fs::path(f.Path()) / "ALL.TXT", fs::perms::owner_read);
  };
  const std::string archived = "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\necho packed\r\nALL\r\n";
  const std::string nowhere = "\r\nNOWHERE\\ALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n";
  const Case cases[] = {
      {"completed", bbs(1), {}, Ending::kPlain, 0, ""},
      {"completed, archived",
       bbs(1, archived),
       {},
       Ending::kPlain,
       0,
       "Archiving files...packed ALL\n"},
      {"no CONFIG.SL2",
       [](const Folder&) {},
       {},
       Ending::kPlain,
       1,
       "Error opening CONFIG.SL2\n"},
      {"wrong version",
       wrong_version,
       {},
       Ending::kPlain,
       1,
       "Version mismatch -- Please run CONFIG program\n"},
      {"no settings file",
       bbs(1, ""),
       {"MY.CFG"},
       Ending::kPlain,
       1,
       "Couldn't find MY.CFG\n"},
      {"settings cut short",
       bbs(1, "\r\nALL.TXT\r\n\r\n\r\nN\r\n"),
       {},
       Ending::kPlain,
       1,
       "WICKFOLD.CFG is not complete.\n"},
      {"settings with line ends of two kinds",
       bbs(1, "\nALL.TXT\n\n\nN\nN\n\n\r\n"),
       {},
       Ending::kPlain,
       1,
       "WICKFOLD.CFG is not complete.\n"},
      {"faulty settings line",
       bbs(1, "\r\nALL.TXT\r\n\r\n\r\nX\r\n\r\n\r\n\r\n"),
       {},
       Ending::kPlain,
       1,
       "Line 5 of WICKFOLD.CFG has an error.\n"},
      {"host record unreadable",
       short_directory,
       {},
       Ending::kPlain,
       2,
       "READ Error 100 on file C:\\SL\\FILES\\UPLOADS.SL2\n"},
      {"Ctrl-C", bbs(2), {}, Ending::kInterrupt, 255, ""},
      {"SIGTERM", bbs(2), {}, Ending::kTerminate, SIGTERM, ""},
      {"list folder missing",
       bbs(1, nowhere),
       {},
       Ending::kPlain,
       3,
       "Fatal error 3: path not found on NOWHERE\\ALL.TXT\n"},
      {"list read-only",
       read_only_list,
       {},
       Ending::kPlain,
       5,
       "Fatal error 5: file access denied on ALL.TXT\n"},
      {"disk full",
       bbs(1),
       {},
       Ending::kFileSizeLimit,
       101,
       "Fatal error 101: disk write error on ALL.TXT\n"},
  };
  // --strict changes none of it: these runs warn of nothing, or end for
  // their own reason first.
  for (const bool strict : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      SCOPED_TRACE(strict ? "--strict" : "no option");
      Folder folder;
      c.setup(folder);
      std::string program = Program();
      std::vector<std::string> arguments = c.arguments;
      if (strict) arguments.insert(arguments.begin(), "--strict");
      if (c.ending == Ending::kFileSizeLimit) {
        arguments.insert(arguments.begin(),
                         {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", program});
        program = "/bin/sh";
      }
      // A held header lock keeps a two-node run waiting until the signal.
      const bool signalled =
          c.ending == Ending::kInterrupt || c.ending == Ending::kTerminate;
      const std::string directory = folder.Path() + "/SL/FILES/UPLOADS.SL2";
      const int held = signalled ? testing::HoldHeaderLock(directory) : -1;
      const testing::ProgramResult result =
          testing::RunProgram(program, arguments, folder.Path(),
                              {{"WICKFOLD_DRIVE_C", folder.Path()},
                               {"ZORIV", std::nullopt},
                               {"COMSPEC", std::nullopt}},
                              signalled ? testing::HoldsOpen(directory) : nullptr,
                              c.ending == Ending::kTerminate ? SIGTERM : SIGINT);
      if (held >= 0) close(held);
      EXPECT_EQ(result.interrupted, signalled) << "the run was never seen waiting";
      if (c.ending == Ending::kTerminate) {
        EXPECT_EQ(result.signal, c.code);
      } else {
        EXPECT_EQ(result.exitCode, c.code);
      }
      EXPECT_EQ(result.out, c.out);
    }
}

}  // namespace
}  // namespace app
