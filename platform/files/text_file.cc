#include "platform/files/text_file.h"

#include <algorithm>

#include "platform/process/exit.h"

namespace platform {

std::string MostTextSize() { return std::to_string(kMostTextBytes >> 20) + " MB"; }

namespace {

constexpr uint32_t kBufferSize = 4096;
constexpr std::size_t kMaxLine = 255;
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kEndOfFileMark = 26;  // Ctrl-Z
// How far a file is looked through for a carriage return before it is taken
// for one with DOS line ends; an operator's text file is far smaller.
constexpr std::size_t kLineEndsLookAhead = 1 << 20;

}  // namespace

TextReader::~TextReader() {
  if (handle_ >= 0) TheDos().Close(handle_);
}

int TextReader::Open(const std::string& path, uint8_t mode) {
  if (handle_ >= 0) {
    TheDos().Close(handle_);
    handle_ = -1;
  }
  path_ = path;
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  read_ = 0;
  cut_ = false;
  ends_ = LineEnds::kNotYetKnown;
  Handle handle = -1;
  const int code = TheDos().Open(path, kOpenRead | kDenyNone | mode, &handle);
  if (code != 0) return code;
  handle_ = handle;
  return 0;
}

bool TextReader::ReadMore() {
  if (eof_) return false;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
  pos_ = 0;
  const std::size_t kept = buffer_.size();
  if (read_ >= kMostTextBytes) {
    // The input ends here; one byte more tells whether the file did too.
    uint8_t next = 0;
    uint32_t done = 0;
    const int code = TheDos().Read(handle_, &next, 1, &done);
    if (code != 0) FatalError(code, path_);
    cut_ = done != 0;
    eof_ = true;
    return false;
  }
  const uint32_t asked = std::min(kBufferSize, kMostTextBytes - read_);
  buffer_.resize(kept + asked);
  uint32_t done = 0;
  const int code = TheDos().Read(handle_, buffer_.data() + kept, asked, &done);
  if (code != 0) FatalError(code, path_);
  if (done > asked) done = asked;
  buffer_.resize(kept + done);
  read_ += done;
  if (done == 0) eof_ = true;
  return done != 0;
}

void TextReader::FindLineEnds() {
  std::size_t at = pos_;
  for (;;) {
    for (; at < buffer_.size(); ++at) {
      if (buffer_[at] == kCarriageReturn) {
        ends_ = LineEnds::kCarriageReturn;
        return;
      }
      if (buffer_[at] == kEndOfFileMark) {
        ends_ = LineEnds::kLineFeed;
        return;
      }
    }
    if (buffer_.size() - pos_ > kLineEndsLookAhead) {
      ends_ = LineEnds::kCarriageReturn;
      return;
    }
    const std::size_t looked = at - pos_;
    if (!ReadMore()) {
      ends_ = LineEnds::kLineFeed;
      return;
    }
    at = pos_ + looked;
  }
}

int TextReader::Peek() {
  if (handle_ < 0) return -1;
  if (pos_ >= buffer_.size() && !ReadMore()) return -1;
  return buffer_[pos_];
}

bool TextReader::AtEnd() {
  const int c = Peek();
  return c < 0 || c == kEndOfFileMark;
}

std::string TextReader::ReadLine() {
  std::string line;
  if (ends_ == LineEnds::kNotYetKnown && handle_ >= 0) FindLineEnds();
  const bool line_feeds_end_lines = ends_ == LineEnds::kLineFeed;
  for (;;) {
    const int c = Peek();
    // A Ctrl-Z ends the input wherever it stands; it is never consumed.
    if (c < 0 || c == kEndOfFileMark) break;
    ++pos_;
    if (c == kCarriageReturn) {
      if (Peek() == kLineFeed) ++pos_;
      break;
    }
    if (c == kLineFeed && line_feeds_end_lines) break;
    // Characters past the 255th are read and dropped up to the line's end.
    if (line.size() < kMaxLine) line += static_cast<char>(c);
  }
  return line;
}

void TextReader::Close() {
  if (handle_ < 0) return;
  const int code = TheDos().Close(handle_);
  handle_ = -1;
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  read_ = 0;
  ends_ = LineEnds::kNotYetKnown;
  if (code != 0) FatalError(code, path_);
}

}  // namespace platform
