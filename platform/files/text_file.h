// Reading operator text files (settings, area list, header, footer) line by
// line, through the DOS layer.
//
// A line is read up to the next carriage return, at most 255 characters (the
// rest of a longer line is skipped). A carriage return followed by one line
// feed ends the line; a lone line feed is an ordinary character. A file that
// holds no carriage return at all (one written with Unix line ends) is read
// with each line feed ending a line instead; the first megabyte is looked
// through for one, and a file with none there is read as it would be with
// one. The input ends at its last byte or at a Ctrl-Z (26): nothing after it
// counts. It also ends after its first kMostTextBytes, far more than an
// operator's text holds, so that a device that never ends (/dev/zero) or a
// file that keeps on growing cannot hold the run up: Cut() then tells that
// more was to come. Read errors stop the run with the fatal-error report.
#ifndef WICKFOLD_PLATFORM_FILES_TEXT_FILE_H_
#define WICKFOLD_PLATFORM_FILES_TEXT_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos.h"

namespace platform {

inline constexpr uint32_t kMostTextBytes = 16 * 1024 * 1024;
// The same as the warnings about a file cut there give it: "16 MB".
std::string MostTextSize();

class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();  // closes quietly if still open

  // Opens for reading; returns 0 or the DOS error code. `mode` may add
  // kOpenNamedByOperator.
  int Open(const std::string& path, uint8_t mode = 0);
  // True when no character is left or the next one is Ctrl-Z.
  bool AtEnd();
  std::string ReadLine();
  // Closes; a close error is fatal.
  void Close();
  bool IsOpen() const { return handle_ >= 0; }
  // True once the input ended at kMostTextBytes with more bytes to come.
  bool Cut() const { return cut_; }

 private:
  enum class LineEnds { kNotYetKnown, kCarriageReturn, kLineFeed };

  int Peek();  // next byte, or -1 at the end of the file
  // Reads the next block onto the end of the buffer (dropping what was read
  // before pos_); false at the end of the file.
  bool ReadMore();
  // Looks ahead from pos_ for a carriage return, up to a Ctrl-Z or the end.
  void FindLineEnds();

  std::string path_;
  Handle handle_ = -1;
  std::vector<uint8_t> buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  uint32_t read_ = 0;  // bytes read from the file, at most kMostTextBytes
  bool cut_ = false;
  LineEnds ends_ = LineEnds::kNotYetKnown;
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_TEXT_FILE_H_
