/*
 * Checks the reading of DOSBox mount commands at two levels. The ReadDosboxConf tests pass
 * configuration text straight to the parser and compare the mounts, images, warnings and unusable
 * reason it returns. The DosboxDrives tests write configurations and a small BBS into a scratch
 * folder, run the real program there and judge it by exit code, output and the list file. Texts
 * and expected folders of the parser tests go through the OnHost helpers, so one table of POSIX
 * paths serves hosts where "/srv" is not absolute.
 */
#include "app/dosbox_conf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "platform/testing/host_test.h"

namespace app {
namespace {

using namespace std::string_literals;

// The folders here are written as on a POSIX host. Where "/srv" is not
// absolute, every folder that starts a word gets a drive ("C:/srv").
std::string OnHost(const std::string& text) {
  // On a POSIX host the text comes back as it was; the rewriting below is for hosts where a
  // leading slash alone does not make a path absolute, and where the parser would call such a
  // folder relative.
  if (std::filesystem::path("/srv").is_absolute()) return text;
  // Only a blank, a newline or the start of the text begins a word, so the slash in "~/bbs" or
  // "../bbs" gets no drive and those folders keep their meaning.
  auto starts_word = [&](std::size_t at) {
    return at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n';
  };
  std::string host;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A quoted folder counts too, but only when its quote opens the word: "/srv/my bbs" in quotes
    // becomes "C:/srv/my bbs", while the slash after the closing quote in /srv/"my bbs"/node1 is
    // left alone. At index 0 starts_word is already true, so text[i - 1] is never read before the
    // text.
    if (text[i] == '/' && (starts_word(i) || (text[i - 1] == '"' && starts_word(i - 1))))
      host += "C:";
    host += text[i];
  }
  return host;
}

// Takes the map by value and rewrites that copy, so the caller's table of expected mounts stays as
// written. Each folder is a text of its own, and its leading slash is at index 0.
std::map<char, std::string> OnHost(std::map<char, std::string> mounts) {
  for (auto& [letter, folder] : mounts) folder = OnHost(folder);
  return mounts;
}

// Turns the list into a map so that a comparison does not depend on the order of mounting. Should
// a letter stand in the list twice, the later folder would show, so keeping "/second" beside
// "/first" fails the test.
std::map<char, std::string> Mounts(const DosboxDrives& drives) {
  std::map<char, std::string> mounts;
  for (const DosboxMount& mount : drives.mounts) mounts[mount.letter] = mount.folder;
  return mounts;
}

// Each row is one autoexec body with the drives it must map and at most one warning. A row with a
// warning maps nothing here, and a row without one must give no warning at all, which is how
// ignored commands are told from unreadable ones.
TEST(ReadDosboxConf, MountCommandsOfTheAutoexecSection) {
  struct Case {
    const char* autoexec;  // the lines after "[autoexec]"
    std::map<char, std::string> mounts;
    const char* warning;  // a part of the one warning, or "" for none
  } cases[] = {
      {"mount c /srv/bbs", {{'C', "/srv/bbs"}}, ""},
      {"MOUNT C /srv/BBS\r\n", {{'C', "/srv/BBS"}}, ""},
      {"  @Mount d: /srv/d  ", {{'D', "/srv/d"}}, ""},
      // Quotes group blanks and are dropped.
      {"mount c \"/srv/my bbs\"", {{'C', "/srv/my bbs"}}, ""},
      {"mount c /srv/\"my bbs\"/node1", {{'C', "/srv/my bbs/node1"}}, ""},
      // Options anywhere, with or without a value, are passed over.
      {"mount c /srv/bbs -t dir", {{'C', "/srv/bbs"}}, ""},
      {"mount -t cdrom e /media/cd -label BBSCD -ioctl", {{'E', "/media/cd"}}, ""},
      {"mount c /srv/bbs -freesize 1024 -nocachedir", {{'C', "/srv/bbs"}}, ""},
      {"mount c ~/bbs\nmount d ~", {{'C', "/home/sysop/bbs"}, {'D', "/home/sysop"}}, ""},
      // Comments, other commands and lines of no drive.
      {"# mount c /x\n% mount c /x\nrem mount c /x\n:: mount c /x\n\nc:\ncd \\sl\n"
       "imgmount d disk.img\nmount\nmount -cd",
       {},
       ""},
      // A drive keeps its first folder until it is unmounted.
      {"mount c /first\nmount c /second", {{'C', "/first"}}, ""},
      {"mount c /first\nmount -u c\nmount c /second", {{'C', "/second"}}, ""},
      // Lines that cannot be read map nothing and say so.
      {"mount c bbs",
       {},
       "line 4 of the DOSBox configuration dosbox.conf (the folder bbs "
       "is relative"},
      {"mount c ../bbs", {}, "the folder ../bbs is relative"},
      {"mount c \"/srv/bbs", {}, "a quote is not closed"},
      {"mount c", {}, "no folder after the drive letter"},
      {"mount c \"\"", {}, "no folder after the drive letter"},
      {"mount 1 /srv/bbs", {}, "not a drive letter: 1"},
      {"mount cd /srv/bbs", {}, "not a drive letter: cd"},
      {"mount c /srv/bbs /srv/more",
       {},
       "more than a drive letter and a folder: /srv/more"},
      {"mount c ~other/bbs", {}, "~other names another user's home folder"},
      {"mount c /srv/bbs -t", {}, "no value after -t"},
      {"mount -u", {}, "no drive letter after -u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoexec);
    const DosboxDrives drives = ReadDosboxConf(
        OnHost(std::string("[sdl]\nfullscreen=false\n[autoexec]\n") + c.autoexec),
        "dosbox.conf", OnHost("/home/sysop"));
    EXPECT_EQ(Mounts(drives), OnHost(c.mounts));
    if (*c.warning == '\0') {
      // The streamed front() is evaluated only when the expectation fails, that is when a warning
      // exists, so it is not called on an empty vector.
      EXPECT_TRUE(drives.warnings.empty()) << drives.warnings.front();
    } else {
      // Must be an ASSERT: the next check reads warnings[0], which does not exist when the count
      // is 0.
      ASSERT_EQ(drives.warnings.size(), 1u);
      EXPECT_NE(drives.warnings[0].find(OnHost(c.warning)), std::string::npos)
          << drives.warnings[0];
    }
  }
}

// A drive mounted from a disk image is no folder; it is known as an image,
// and a mount of either kind keeps the drive until it is unmounted.
TEST(ReadDosboxConf, DrivesInDiskImages) {
  struct Case {
    const char* autoexec;  // the lines after "[autoexec]" (line 2 on)
    std::string images;    // letter and line of each image, "D3"
    std::map<char, std::string> mounts;
  } cases[] = {
      {"imgmount d disk.img", "D2", {}},
      {"@IMGMOUNT E \"my disk.iso\" -t iso -fs iso", "E2", {}},
      {"imgmount -t hdd -size 512,63,16,142 c: /srv/c.img", "C2", {}},
      {"imgmount 2 /srv/hdd.img -t hdd -fs none", "", {}},  // a BIOS drive number
      {"imgmount", "", {}},
      {"mount d /srv/d\nimgmount d disk.img", "", {{'D', "/srv/d"}}},
      {"imgmount d disk.img\nmount d /srv/d", "D2", {}},
      {"imgmount d disk.img\nimgmount -u d\nmount d /srv/d", "", {{'D', "/srv/d"}}},
      {"imgmount d disk.img\nmount -u d", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoexec);
    const DosboxDrives drives =
        ReadDosboxConf(OnHost(std::string("[autoexec]\n") + c.autoexec), "dosbox.conf",
                       OnHost("/home/sysop"));
    // Joins letter and line into one string, so an image too many, a missing one and a wrong line
    // all show in a single comparison. The letter is added to a std::string, which makes text and
    // not a sum.
    std::string images;
    for (const DosboxImage& image : drives.images)
      images += image.letter + std::to_string(image.line);
    EXPECT_EQ(images, c.images);
    EXPECT_EQ(Mounts(drives), OnHost(c.mounts));
    // Holds for every row: a bare "imgmount", a drive number and a second mount of a held drive
    // are all passed over in silence.
    EXPECT_TRUE(drives.warnings.empty());
  }
}

TEST(ReadDosboxConf, OnlyTheAutoexecSectionsCountAndAWarningNamesItsLine) {
  // Mounts before and after [autoexec] are no commands; a second [autoexec]
  // goes on where the first stopped.
  DosboxDrives drives = ReadDosboxConf(
      OnHost("[dosbox]\r\nmount c /not/this\r\n[AutoExec]\r\nmount c /srv/bbs\r\n"
             "[serial]\r\nmount d /not/this\r\n[ autoexec ]\r\nmount e relative\r\n"
             "mount f /srv/f\r\n"),
      "/etc/dosbox.conf", "");
  // D is absent because its mount stands under [serial], E because its folder is relative. F comes
  // after the bad line and is still mapped, so one unreadable command does not end the reading.
  // The map type is written out to pick the map overload of OnHost.
  EXPECT_EQ(Mounts(drives),
            OnHost(std::map<char, std::string>{{'C', "/srv/bbs"}, {'F', "/srv/f"}}));
  ASSERT_EQ(drives.warnings.size(), 1u);
  EXPECT_EQ(
      drives.warnings[0],
      "Warning: cannot read line 8 of the DOSBox configuration /etc/dosbox.conf (the "
      "folder relative is relative, and DOSBox takes it from the folder it was started "
      "in); it maps no drive");

  // An unreadable line gives a warning only; the reason for being unusable is kept for a text that
  // fails as a whole.
  EXPECT_EQ(drives.unusable, "");

  // "~" without a home folder is not guessed; control characters from the
  // file never reach a warning.
  drives = ReadDosboxConf("[autoexec]\nmount c ~/bbs\nmount \x1b[31m /x\n", "a.conf", "");
  EXPECT_TRUE(drives.mounts.empty());
  ASSERT_EQ(drives.warnings.size(), 2u);
  EXPECT_NE(drives.warnings[0].find("line 2 of the DOSBox configuration a.conf (no home "
                                    "folder for ~"),
            std::string::npos);
  // The escape byte 0x1b is shown as the two characters "^[", so the "[" that follows it in the
  // file makes "^[[31m".
  EXPECT_NE(drives.warnings[1].find("not a drive letter: ^[[31m)"), std::string::npos);
}

// A text that is no DOSBox configuration at all maps nothing and says why.
TEST(ReadDosboxConf, TextWithoutAnAutoexecSectionOrNotTextIsUnusable) {
  // The text is a std::string and the rows with a NUL use the s suffix, because a plain literal
  // would end at its first NUL and the parser would never see the byte.
  const struct {
    std::string text;
    const char* unusable;
  } cases[] = {
      {"", "has no [autoexec] section"},
      {"[sdl]\nmount c /srv/bbs\n", "has no [autoexec] section"},
      {"autoexec\nmount c /srv/bbs\n", "has no [autoexec] section"},
      {"[autoexec]\nmount c /srv/bbs\n\0\x7f"s, "is not text (it holds a NUL byte)"},
      {"\0[autoexec]\nmount c /srv/bbs\n"s, "is not text (it holds a NUL byte)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unusable);
    const DosboxDrives drives = ReadDosboxConf(OnHost(c.text), "my.conf", "/home/sysop");
    EXPECT_EQ(drives.unusable, c.unusable);
    // The NUL rows hold a mount line that could be read, one before the NUL and one after it, and
    // still nothing is mapped: an unusable text gives no partial result.
    EXPECT_TRUE(drives.mounts.empty());
    EXPECT_TRUE(drives.warnings.empty());
  }
}

// The program maps its drive C: through a DOSBox configuration, from the
// option or the variable; a WICKFOLD_DRIVE_C variable still wins.
// POSIX by nature: its folders are POSIX ones, and on Windows a drive with
// no folder mapped is the drive itself.
TEST(DosboxDrives, TheRunFindsItsBbsOnADriveMountedByDosboxPosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature";
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
  folder.Write("WICKFOLD.CFG", "\r\nC:\\SL\\ALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  folder.Write("dosbox.conf", "[autoexec]\r\nmount c \"" + folder.Path() +
                                  "\" -t dir\r\nmount d relative\r\nc:\r\n");
  folder.Write("wrong.conf", OnHost("[autoexec]\nmount c /no/such/folder\n"));
  folder.Write("image.conf", "[autoexec]\nmount c \"" + folder.Path() +
                                 "\"\nimgmount d /srv/disk.img -t hdd -fs fat\n");
  folder.Write("IMAGE.CFG",
               "\r\nC:\\SL\\ALL.TXT\r\nD:\\HEADER.TXT\r\n\r\nN\r\nN\r\n\r\n\r\n");
  const std::string list = folder.Path() + "/SL/ALL.TXT";
  // Also serves as proof of which file was read: only dosbox.conf gives this warning, so the row
  // that names wrong.conf in the variable shows that the option won.
  const std::string bad_line =
      "Warning: cannot read line 3 of the DOSBox configuration dosbox.conf";

  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::optional<std::string> variable;  // WICKFOLD_DOSBOX_CONF
    std::optional<std::string> drive_c;   // WICKFOLD_DRIVE_C
    // The same unreadable line leaves the exit code at 0 in a plain run and makes it 65 with
    // --strict, where no list is written. A drive mounted on a folder that does not exist gives 3.
    int exit_code;
    bool listed;
    std::string err_start;
  } cases[] = {
      {"option",
       {"--dosbox-conf=dosbox.conf"},
       std::nullopt,
       std::nullopt,
       0,
       true,
       bad_line},
      {"variable", {}, "dosbox.conf", std::nullopt, 0, true, bad_line},
      {"the option wins over the variable",
       {"--dosbox-conf=dosbox.conf"},
       "wrong.conf",
       std::nullopt,
       0,
       true,
       bad_line},
      {"the drive's variable wins", {}, "wrong.conf", folder.Path(), 0, true, ""},
      {"strict",
       {"--strict", "--dosbox-conf=dosbox.conf"},
       std::nullopt,
       std::nullopt,
       65,
       false,
       bad_line},
      {"a mount on no folder",
       {"--dosbox-conf=wrong.conf"},
       std::nullopt,
       std::nullopt,
       3,
       false,
       OnHost("Warning: the DOSBox configuration mounts drive C: on /no/such/folder, "
              "which is not a folder")},
      {"a path on a drive in a disk image",
       {"--dosbox-conf=image.conf", "IMAGE.CFG"},
       std::nullopt,
       std::nullopt,
       0,
       true,
       "Warning: drive D: is a disk image (line 3 of the DOSBox configuration image.conf "
       "mounts it with imgmount), which cannot be read from the host; put its files in a "
       "folder and mount that instead (mount D FOLDER), or set WICKFOLD_DRIVE_D to a "
       "folder where the host mounts the image\n"
       "Warning: cannot open the header file D:\\HEADER.TXT; the list has no header\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, a list written by an earlier row would pass for one written by a row that must
    // not write any. Removing a file that is not there is no error.
    std::filesystem::remove(list);
    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, c.arguments, folder.Path(),
                            {{"WICKFOLD_DRIVE_C", c.drive_c},
                             {"WICKFOLD_DOSBOX_CONF", c.variable},
                             {"ZORIV", std::nullopt},
                             {"COMSPEC", std::nullopt}});
    EXPECT_EQ(result.exitCode, c.exit_code) << result.out << result.err;
    EXPECT_EQ(std::filesystem::exists(list), c.listed);
    EXPECT_EQ(result.err.substr(0, c.err_start.size()), c.err_start);
    // An empty err_start matches the start of any output, so the row that expects silence needs
    // this check. There wrong.conf is named but WICKFOLD_DRIVE_C wins, and its missing folder must
    // not be warned of.
    if (c.err_start.empty()) {
      EXPECT_EQ(result.err, "");
    }
  }
}

// A configuration the operator named that cannot be read, or is none, stops
// the run with the usage error's exit code before anything is written: the
// previous list stays as it was.
TEST(DosboxDrives, AConfigurationThatCannotBeReadStopsTheRunAndKeepsTheList) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
  folder.Write("WICKFOLD.CFG", "\r\nC:\\SL\\ALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  std::filesystem::create_directory(std::filesystem::path(folder.Path()) / "conf.d");
  // The header line is 12 bytes, so the file is 12 + 1048576 - 11 = 1048577 bytes, one more than 1
  // << 20. It has an [autoexec] section and the rest is a comment, which leaves size as the only
  // reason to refuse it.
  folder.Write("big.conf", "[autoexec]\r\n" + std::string((1 << 20) - 11, '#'));
  folder.Write("binary.conf", "[autoexec]\r\nmount c .\r\n\0\x01\xff"s);
  folder.Write("sdl.conf", "[sdl]\r\nfullscreen=false\r\n");
  folder.Write("empty.conf", "");
  const std::string list = folder.Path() + "/SL/ALL.TXT";
  const std::string previous = "the previous list\r\n";
  const std::string option = "wickfold: --dosbox-conf: the DOSBox configuration ";

  // The start of each message tells where the name came from, the option or the variable. In the
  // last row both name an unusable file and the message is about empty.conf, so the option wins
  // there too, with no falling back to the variable.
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> variable;  // WICKFOLD_DOSBOX_CONF
    std::string err;
  } cases[] = {
      {{"--dosbox-conf=missing.conf"},
       std::nullopt,
       option + "missing.conf does not exist"},
      {{"--strict"},
       "missing.conf",
       "wickfold: WICKFOLD_DOSBOX_CONF: the DOSBox configuration missing.conf does not "
       "exist"},
      {{"--dosbox-conf=conf.d"}, std::nullopt, option + "conf.d is a folder"},
      {{"--dosbox-conf=big.conf"},
       std::nullopt,
       option + "big.conf is over 1 MB, far larger than a DOSBox configuration is"},
      {{"--dosbox-conf=binary.conf"},
       std::nullopt,
       option + "binary.conf is not text (it holds a NUL byte)"},
      {{"--dosbox-conf=sdl.conf"},
       std::nullopt,
       option + "sdl.conf has no [autoexec] section"},
      {{"--format=json", "--dosbox-conf=empty.conf"},
       "sdl.conf",
       option + "empty.conf has no [autoexec] section"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    // Written anew for each row, so that a list damaged in one row does not make the following
    // rows fail as well.
    folder.Write("SL/ALL.TXT", previous);
    // Drive C: is mapped by its own variable in every row, so the run could find its BBS without
    // the configuration; it must stop all the same.
    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, c.arguments, folder.Path(),
                            {{"WICKFOLD_DRIVE_C", folder.Path()},
                             {"WICKFOLD_DOSBOX_CONF", c.variable},
                             {"ZORIV", std::nullopt},
                             {"COMSPEC", std::nullopt}});
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err + "\n");
    // Opened as binary because the previous list ends in CR LF, which text mode on Windows would
    // read as a lone LF.
    std::ifstream in(list, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), previous);
    // Beyond the unchanged list, no other file may appear next to it, such as a partly written
    // one; subfolders are allowed.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(folder.Path()) / "SL"))
      EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "ALL.TXT")
          << entry.path();
  }
}

}  // namespace
}  // namespace app
