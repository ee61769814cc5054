/*
 * Checks how TextReader cuts a file into lines, where it takes the input to end, and how it passes
 * DOS errors on. The content tests write a string to a scratch file and compare the lines read
 * back. The error test puts a fake DOS behind the reader and runs it under RunWithExitSteps,
 * comparing the exit code and the console's text, since a failed read or close ends in FatalError
 * instead of a return value.
 */
#include "platform/files/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/program_runner.h"
#include "platform/process/exit.h"

namespace platform {
namespace {

// AtEnd is asked before each ReadLine, because ReadLine gives an empty string both for an empty
// line and at the end. If Open fails, AtEnd is true at once and the result is empty.
std::vector<std::string> ReadAllLines(const std::string& content) {
  app::testing::ScratchFolder folder;
  folder.Write("T.TXT", content);
  TextReader reader;
  EXPECT_EQ(reader.Open("T.TXT"), 0);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  reader.Close();
  return lines;
}

TEST(TextReader, SplitsLines) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* label;
    std::string content;
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"last line without a break", "one\r\ntwo", {"one", "two"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"lone LF is a character", "a\nb\r\n", {"a\nb"}},
      {"CR alone ends a line", "a\rb", {"a", "b"}},
      {"CR LF LF keeps the second LF", "a\r\n\nb", {"a", "\nb"}},
      {"Ctrl-Z ends the input", "a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
      {"Ctrl-Z first",
       "\x1A"
       "a",
       {}},
      {"300 characters keep 255",
       std::string(300, 'x') + "\r\ny",
       {std::string(255, 'x'), "y"}},
      {"bytes above 127 kept", "\xC4\xB3\x84\r\n", {"\xC4\xB3\x84"}},
      // A file without a single carriage return has Unix line ends.
      {"LF lines", "one\ntwo\n", {"one", "two"}},
      {"LF: empty lines, last line without a break", "\n\nx", {"", "", "x"}},
      {"LF: 300 characters keep 255",
       std::string(300, 'x') + "\ny",
       {std::string(255, 'x'), "y"}},
      {"LF: Ctrl-Z ends the input, a CR after it does not count",
       "a\nb\x1A\r\nc\n",
       {"a", "b"}},
      {"one CR far into the file keeps LF a character",
       "a\n" + std::string(9000, 'x') + "\r",
       {"a\n" + std::string(253, 'x')}},
  };
  // In the last case the carriage return is byte 9003, in the third block of 4096, so the
  // look-ahead has to read on without losing the start of the line. The line feed counts towards
  // the 255 characters, which leaves room for 253 x's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadAllLines(c.content), c.lines);
  }
}

TEST(TextReader, LinesAcrossBufferBoundaries) {
  // Lines of every length around the read buffer's size, so that line ends
  // (and a CR LF pair) fall on and across its edges.
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    std::string content;
    std::vector<std::string> expected;
    // Lengths run from 200 to 473 in steps of 7; the line for n = 8, at 256 bytes, is the first to
    // lose a character. With CR LF the text is 13540 bytes, spread over four blocks of 4096.
    for (int n = 0; n < 40; ++n) {
      std::string line(static_cast<std::size_t>(200 + n * 7),
                       static_cast<char>('a' + n % 26));
      content += line + end;
      expected.push_back(line.substr(0, 255));
    }
    EXPECT_EQ(ReadAllLines(content), expected);
  }
}

TEST(TextReader, AFileWithoutACarriageReturnInItsFirstMegabyteKeepsDosLineEnds) {
  // Only so far is a file looked through; past that it is read as ever.
  const std::string first(1 << 20, 'x');
  // These are 1048579 bytes. After 256 blocks the buffer holds exactly 1 << 20, which is not yet
  // over the limit, so one more block is read; then it is over, and the line feeds become ordinary
  // characters of a single line.
  EXPECT_EQ(ReadAllLines(first + "\nb\n"),
            std::vector<std::string>{first.substr(0, 255)});
  // Three x's fewer make exactly 1 << 20 bytes: the file ends before the look-ahead gives up, so
  // line feeds do end lines.
  EXPECT_EQ(ReadAllLines(first.substr(3) + "\nb\n"),  // a megabyte in all
            (std::vector<std::string>{first.substr(0, 255), "b"}));
}

TEST(TextReader, TheInputEndsAfterItsFirstSixteenMegabytes) {
  // Lines of 100 bytes up to the limit exactly, the last one shorter.
  const std::string line(98, 'x');
  std::string content;
  std::vector<std::string> lines;
  while (content.size() + 100 <= kMostTextBytes) {
    content += line + "\r\n";
    lines.push_back(line);
  }
  // The limit of 16777216 bytes holds 167772 lines of 100 bytes, which leaves 16 for the y's.
  lines.push_back(std::string(kMostTextBytes - content.size(), 'y'));
  content += lines.back();
  ASSERT_EQ(content.size(), kMostTextBytes);
  for (const std::string& more : {std::string(), std::string("\r\nmore\r\n")}) {
    SCOPED_TRACE(more.empty() ? "as long as the limit" : "longer");
    app::testing::ScratchFolder folder;
    folder.Write("T.TXT", content + more);
    TextReader reader;
    ASSERT_EQ(reader.Open("T.TXT"), 0);
    std::vector<std::string> read;
    while (!reader.AtEnd()) read.push_back(reader.ReadLine());
    reader.Close();
    EXPECT_EQ(read, lines);
    // At the limit the reader probes for one more byte, which tells a file that ends there from a
    // longer one. Close leaves the answer standing until the next Open.
    EXPECT_EQ(reader.Cut(), !more.empty());
  }
}

TEST(TextReader, OpenReportsTheDosCode) {
  app::testing::ScratchFolder folder;
  TextReader reader;
  // Code 2 is DOS's file not found; Open keeps a handle only on success.
  EXPECT_EQ(reader.Open("MISSING.TXT"), 2);
  EXPECT_FALSE(reader.IsOpen());
}

// A DOS whose one file opens but fails as configured.
class FailingDos : public Dos {
 public:
  int read_error = 0;
  int close_error = 0;
  uint8_t mode_seen = 0xFF;

  int Open(const std::string&, uint8_t mode, Handle* handle) override {
    mode_seen = mode;
    *handle = 7;
    return 0;
  }
  // Hands out the six bytes of text once, then reports 0 bytes, which the reader takes for the end
  // of the file. An error comes before any byte is served.
  int Read(Handle, void* buffer, uint32_t count, uint32_t* done) override {
    if (read_error) return read_error;
    const std::string text = "line\r\n";
    *done = std::min<uint32_t>(count, static_cast<uint32_t>(text.size()) - served_);
    text.copy(static_cast<char*>(buffer), *done, served_);
    served_ += *done;
    return 0;
  }
  int Close(Handle) override { return close_error; }
  int Create(const std::string&, Handle*) override { return 5; }
  int Seek(Handle, int64_t) override { return 0; }
  int Write(Handle, const void*, uint32_t, uint32_t*) override { return 5; }
  int FileSize(Handle, int64_t*) override { return 0; }
  int LockRegion(uint8_t, Handle, uint32_t, uint32_t) override { return 0; }
  int FindFirst(const std::string&, uint8_t, FoundFile*) override { return 2; }
  int Rename(const std::string&, const std::string&) override { return 5; }
  int Delete(const std::string&) override { return 5; }
  std::optional<std::string> GetEnv(const std::string&) override { return std::nullopt; }
  DosVersion Version() override { return {7, 10}; }
  DosDate GetDate() override { return {}; }
  void SetDate(const DosDate&) override {}
  DosTime GetTime() override { return {}; }
  bool HandlesSeeCurrentSize() const override { return true; }
  int RunChild(const std::string&, const std::vector<std::string>&, int*) override {
    return 2;
  }

 private:
  uint32_t served_ = 0;
};

TEST(TextReader, OpensReadOnlyDenyNoneAndStopsOnErrors) {
  struct Case {
    int read_error;
    int close_error;
    int exit_code;
    std::string report;
  } cases[] = {
      {0, 0, 0, ""},
      {100, 0, 100, "Fatal error 100: disk read error on C:\\BBS\\HEAD.TXT\n"},
      {162, 0, 162, "Fatal error 162: hardware failure on C:\\BBS\\HEAD.TXT\n"},
      {0, 6, 6, "Fatal error 6: invalid file handle on C:\\BBS\\HEAD.TXT\n"},
  };
  // A read error stops the run at the first AtEnd, which has to fetch a byte; the close error
  // comes after the line was read as usual.
  for (const Case& c : cases) {
    FailingDos dos;
    dos.read_error = c.read_error;
    dos.close_error = c.close_error;
    SetDos(&dos);
    app::testing::RecordingConsole console;
    const int code = RunWithExitSteps([] {
      TextReader reader;
      ASSERT_EQ(reader.Open("C:\\BBS\\HEAD.TXT"), 0);
      while (!reader.AtEnd()) EXPECT_EQ(reader.ReadLine(), "line");
      reader.Close();
    });
    SetDos(nullptr);
    EXPECT_EQ(dos.mode_seen, kOpenRead | kDenyNone);
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(console.Text(), c.report);
  }
}

}  // namespace
}  // namespace platform
