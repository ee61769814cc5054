// The web page's areas wait in a temporary file until the index is written.
// A temporary that fills up (here a fixed buffer; on a host, a small /tmp)
// must not cost the page: what it holds and the rest wait in memory. POSIX by
// nature: the full temporaries are /dev/full and a file-size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "app/edition.h"
#include "app/file_entries.h"
#include "app/list_file.h"
#include "app/list_layout.h"
#include "platform/files/dos.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/testing/sim_platform.h"
#include "support/dates.h"

namespace app {
namespace {

class WebPageSpoolPosixTest : public ::testing::Test {
 protected:
  static constexpr const char* kList = "C:\\BBS\\ALL.HTM";

  void SetUp() override {
    support::CreateDateNames();
    StartFileEntries();
    platform::ClearWarnings();
    sim_.dos.AddFolder("C:\\BBS");
  }
  void TearDown() override {
    platform::RunExitSteps();
    platform::ClearWarnings();
  }

  // A page of three areas of `files` files, written through `edition`.
  std::string Page(std::unique_ptr<ListEncoder> encoder, int files = 40) {
    ListFile list(platform::TheDos(), kList);
    ListProducer edition(list, *encoder);
    EditionHead head;
    head.systemName = "Spool BBS";
    head.today = platform::TodayJulian();
    edition.Head(head);
    for (const char* area : {"ONE", "TWO", "THREE"}) {
      NewEntryList();
      for (int i = 0; i < files; ++i) {
        FileEntry e;
        e.name = std::string("F").append(std::to_string(i)).append(".ZIP");
        e.description = std::string(area) + " file number " + std::to_string(i);
        e.sizeBytes = 128 * i;
        e.year = 95;
        e.month = 1;
        e.day = 1;
        uint8_t payload[kLargestEntrySize];
        EntryList().Add(payload, EncodeEntry(e, payload));
      }
      edition.Area(area, area, EntryList(), files, 0);
    }
    edition.Tail("", 120, 0);
    return sim_.dos.FileBytes(kList);
  }

  platform::SimPlatform sim_;
};

// A temporary that takes nothing (/dev/full), and one that takes only its
// first bytes (a file-size limit, as a small /tmp would): on a small page,
// and on one of about 1 MB, which reaches the temporary in several pieces
// and fills it while later pieces wait.
TEST_F(WebPageSpoolPosixTest, AFullTemporaryLeavesThePageWhole) {
  const auto no_signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  for (const int files : {40, 3000}) {
    const std::string expected = Page(MakeHtmlEdition(nullptr), files);  // in memory
    ASSERT_GT(expected.size(), files * 40u);
    for (const rlim_t room : {rlim_t{0}, rlim_t{700}, rlim_t{5000}, rlim_t{300000},
                              rlim_t{600000}, rlim_t{limit.rlim_cur}}) {
      SCOPED_TRACE(std::to_string(files) + " files, room " + std::to_string(room));
      std::FILE* full = room == 0 ? std::fopen("/dev/full", "w+") : std::tmpfile();
      ASSERT_NE(full, nullptr);
      rlimit small = limit;
      small.rlim_cur = room == 0 ? limit.rlim_cur : room;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
      std::string page;
      try {
        page = Page(MakeHtmlEdition(full), files);
      } catch (const platform::RunHalted& halted) {
        page = "the run ended with " + std::to_string(halted.code);
      }
      setrlimit(RLIMIT_FSIZE, &limit);
      EXPECT_EQ(page, expected);
      EXPECT_TRUE(platform::Warnings().empty());
    }
  }
  std::signal(SIGXFSZ, no_signal);
}

}  // namespace
}  // namespace app
