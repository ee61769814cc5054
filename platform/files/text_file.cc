#include "platform/files/text_file.h"

#include "platform/process/exit.h"

namespace platform {
namespace {

constexpr uint32_t kBufferSize = 4096;
constexpr std::size_t kMaxLine = 255;
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kEndOfFileMark = 26;  // Ctrl-Z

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
  Handle handle = -1;
  const int code = TheDos().Open(path, kOpenRead | kDenyNone | mode, &handle);
  if (code != 0) return code;
  handle_ = handle;
  return 0;
}

void TextReader::Fill() {
  buffer_.resize(kBufferSize);
  uint32_t done = 0;
  const int code = TheDos().Read(handle_, buffer_.data(), kBufferSize, &done);
  if (code != 0) FatalError(code, path_);
  if (done > kBufferSize) done = kBufferSize;
  buffer_.resize(done);
  pos_ = 0;
  if (done == 0) eof_ = true;
}

int TextReader::Peek() {
  if (handle_ < 0) return -1;
  if (pos_ >= buffer_.size()) {
    if (eof_) return -1;
    Fill();
    if (pos_ >= buffer_.size()) return -1;
  }
  return buffer_[pos_];
}

bool TextReader::AtEnd() {
  const int c = Peek();
  return c < 0 || c == kEndOfFileMark;
}

std::string TextReader::ReadLine() {
  std::string line;
  for (;;) {
    const int c = Peek();
    // A Ctrl-Z ends the input wherever it stands; it is never consumed.
    if (c < 0 || c == kEndOfFileMark) break;
    ++pos_;
    if (c == kCarriageReturn) {
      if (Peek() == kLineFeed) ++pos_;
      break;
    }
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
  if (code != 0) FatalError(code, path_);
}

}  // namespace platform
