#include "app/dosbox_conf.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/options.h"
#include "platform/files/dos.h"
#include "platform/files/dos_path.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "support/text.h"

namespace app {
namespace {

// A DOSBox configuration is a few kilobytes; a larger file is not one.
constexpr int64_t kMaxConfBytes = 1 << 20;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = Lower(c);
  return lowered;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text. '\r' goes too, because lines are split at '\n'
// alone and a CRLF file leaves one at each end.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Text from the file as a message shows it (platform::OneLine).
std::string Shown(std::string_view text) { return platform::OneLine(text); }

struct Argument {
  std::string text;
  // Kept because the quotes themselves are dropped: a quoted "-x" is a drive or folder, never an
  // option.
  bool quoted = false;
};

// Splits a command's arguments at blanks; double quotes group blanks into an
// argument and are dropped. nullopt for an unclosed quote.
std::optional<std::vector<Argument>> SplitArguments(std::string_view line) {
  std::vector<Argument> arguments;
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    Argument argument;
    // Only a blank outside quotes ends the argument, as the quote branch jumps past the closing
    // one. /srv/"my bbs"/node1 thus becomes the single argument /srv/my bbs/node1, and "" gives an
    // argument with empty text.
    while (i < line.size() && !IsBlank(line[i])) {
      if (line[i] == '"') {
        const std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        argument.text.append(line.substr(i + 1, close - i - 1));
        argument.quoted = true;
        i = close + 1;
      } else {
        argument.text += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// Options of mount that take a value.
bool TakesValue(const std::string& option) {
  // Expects the option in lower case. A value-taking option absent from this list would leave its
  // value to be counted as a drive letter or folder.
  return option == "-t" || option == "-label" || option == "-size" ||
         option == "-freesize" || option == "-usecd";
}

std::optional<char> DriveLetter(const std::string& text) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[1] != ':'))
    return std::nullopt;
  const char letter = support::AsciiUpper(text[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

// "~" and "~/..." (or "~\...") with the home folder in front; nullopt with
// *problem set when it cannot be expanded.
std::optional<std::string> ExpandHome(const std::string& path, const std::string& home,
                                      std::string* problem) {
  if (path.empty() || path[0] != '~') return path;
  // Only a separator may follow the "~"; for "~other/bbs" the problem names just "~other".
  if (path.size() > 1 && path[1] != '/' && path[1] != '\\') {
    *problem = Shown(path.substr(0, path.find_first_of("/\\"))) +
               " names another user's home folder";
    return std::nullopt;
  }
  if (home.empty()) {
    *problem = "no home folder for ~ (HOME is not set)";
    return std::nullopt;
  }
  // With the home folder /home/sysop, "~/bbs" gives /home/sysop/bbs and "~" alone gives
  // /home/sysop.
  return home + path.substr(1);
}

class Reader {
 public:
  Reader(const std::string& name, const std::string& home) : name_(name), home_(home) {}

  void Line(int number, std::string_view raw) {
    const std::string_view line = Trimmed(raw);
    if (line.empty()) return;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) return;  // not a section, as DOSBox has it
      in_autoexec_ = Lowered(Trimmed(line.substr(1, close - 1))) == "autoexec";
      seen_autoexec_ = seen_autoexec_ || in_autoexec_;
      return;
    }
    if (!in_autoexec_ || line.front() == '#' || line.front() == '%') return;
    std::string_view command = line;
    if (command.front() == '@') command = Trimmed(command.substr(1));
    std::size_t end = 0;
    while (end < command.size() && !IsBlank(command[end])) ++end;
    const std::string name = Lowered(command.substr(0, end));
    if (name == "mount") Mount(number, command.substr(end));
    if (name == "imgmount") ImageMount(number, command.substr(end));
  }

  DosboxDrives Finish() {
    if (!seen_autoexec_) drives_.unusable = "has no [autoexec] section";
    return std::move(drives_);
  }

 private:
  void Warn(int number, const std::string& problem) {
    drives_.warnings.push_back("Warning: cannot read line " + std::to_string(number) +
                               " of the DOSBox configuration " + Shown(name_) + " (" +
                               problem + "); it maps no drive");
  }

  void Mount(int number, std::string_view rest) {
    std::optional<std::vector<Argument>> arguments = SplitArguments(rest);
    if (!arguments) return Warn(number, "a quote is not closed");
    std::vector<std::string> positional;
    bool unmount = false;
    for (std::size_t i = 0; i < arguments->size(); ++i) {
      const Argument& argument = (*arguments)[i];
      if (argument.quoted || argument.text.size() < 2 || argument.text[0] != '-') {
        positional.push_back(argument.text);
        continue;
      }
      const std::string option = Lowered(argument.text);
      if (option == "-u") unmount = true;
      if (TakesValue(option) && ++i == arguments->size())
        return Warn(number, "no value after " + Shown(argument.text));
    }
    if (positional.empty()) {
      // "mount" alone lists the drives; "mount -u" without a drive does nothing.
      if (unmount) Warn(number, "no drive letter after -u");
      return;
    }
    const std::optional<char> letter = DriveLetter(positional[0]);
    if (!letter) return Warn(number, "not a drive letter: " + Shown(positional[0]));
    if (unmount) return Unmount(*letter);
    if (positional.size() == 1) return Warn(number, "no folder after the drive letter");
    if (positional.size() > 2)
      return Warn(number,
                  "more than a drive letter and a folder: " + Shown(positional[2]));
    std::string problem;
    const std::optional<std::string> folder = ExpandHome(positional[1], home_, &problem);
    if (!folder) return Warn(number, problem);
    if (folder->empty()) return Warn(number, "no folder after the drive letter");
    if (!std::filesystem::path(*folder).is_absolute())
      return Warn(number, "the folder " + Shown(*folder) +
                              " is relative, and DOSBox takes it from the folder it "
                              "was started in");
    if (Mounted(*letter)) return;  // DOSBox keeps a mounted drive's folder
    drives_.mounts.push_back({*letter, *folder});
  }

  // "imgmount D disk.img [options]", "imgmount -u D". Only the drive letter
  // counts: nothing in an image is read, so a line that names none (a drive
  // number, nothing at all) is passed over.
  void ImageMount(int number, std::string_view rest) {
    const std::optional<std::vector<Argument>> arguments = SplitArguments(rest);
    if (!arguments) return;
    bool unmount = false;
    std::optional<char> letter;
    for (std::size_t i = 0; i < arguments->size() && !letter; ++i) {
      const Argument& argument = (*arguments)[i];
      if (argument.quoted || argument.text.size() < 2 || argument.text[0] != '-') {
        letter = DriveLetter(argument.text);
        if (!letter) return;
        continue;
      }
      const std::string option = Lowered(argument.text);
      if (option == "-u") unmount = true;
      if (TakesValue(option) || option == "-fs" || option == "-ide") ++i;
    }
    if (!letter) return;
    if (unmount) return Unmount(*letter);
    if (Mounted(*letter)) return;
    drives_.images.push_back({*letter, number});
  }

  bool Mounted(char letter) const {
    for (const DosboxMount& mount : drives_.mounts)
      if (mount.letter == letter) return true;
    for (const DosboxImage& image : drives_.images)
      if (image.letter == letter) return true;
    return false;
  }

  void Unmount(char letter) {
    std::erase_if(drives_.mounts,
                  [&](const DosboxMount& mount) { return mount.letter == letter; });
    std::erase_if(drives_.images,
                  [&](const DosboxImage& image) { return image.letter == letter; });
  }

  const std::string& name_;
  const std::string& home_;
  bool in_autoexec_ = false;
  bool seen_autoexec_ = false;
  DosboxDrives drives_;
};

std::string ErrorText(int code, const std::string& path) {
  return "error " + std::to_string(code) + ": " + platform::FatalErrorText(code, path);
}

// Why a file that did not open cannot be read, as the end of a sentence that
// names it.
std::string WhyNotOpened(const std::string& path, int code) {
  platform::Dos& dos = platform::TheDos();
  if (code == platform::kDosFileNotFound) {
    // There, but not a plain file: it opens for reading as the operator's text
    // files do (that open never waits), and is closed unread.
    platform::Handle handle = -1;
    if (dos.Open(
            path,
            platform::kOpenRead | platform::kDenyNone | platform::kOpenNamedByOperator,
            &handle) == 0) {
      dos.Close(handle);
      return "is not a regular file";
    }
    return "does not exist";
  }
  const bool wildcard = path.find_first_of("*?") != std::string::npos;
  platform::FoundFile found;
  const uint8_t any_entry =
      platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem;
  if (code == platform::kDosAccessDenied && !wildcard &&
      dos.FindFirst(path, any_entry, &found) == 0 &&
      (found.attributes & platform::kAttrDirectory) != 0)
    return "is a folder";
  if (code == platform::kDosPathNotFound &&
      platform::FatalErrorText(code, path) == platform::FatalErrorText(code))
    return "does not exist";
  return "cannot be opened (" + ErrorText(code, path) + ")";
}

// The whole file; "" with *why set (the end of a sentence that names the
// file) when it cannot be opened or read, or is far too large for a DOSBox
// configuration.
std::string ReadWholeFile(const std::string& path, std::string* why) {
  platform::Dos& dos = platform::TheDos();
  platform::Handle handle = -1;
  // Asked for as a record file is, so that only a plain file opens: a pipe
  // or a device would be read as it comes, and might never end.
  const int opened = dos.Open(
      path,
      platform::kOpenReadWrite | platform::kDenyNone | platform::kOpenNamedByOperator,
      &handle);
  if (opened != 0) {
    *why = WhyNotOpened(path, opened);
    return "";
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    uint32_t done = 0;
    if (const int code = dos.Read(handle, buffer, sizeof buffer, &done); code != 0) {
      *why = "cannot be read (" + ErrorText(code, path) + ")";
      break;
    }
    if (done == 0) break;
    text.append(buffer, done);
    if (static_cast<int64_t>(text.size()) > kMaxConfBytes) {
      *why = "is over 1 MB, far larger than a DOSBox configuration is";
      break;
    }
  }
  dos.Close(handle);
  if (!why->empty()) text.clear();
  return text;
}

}  // namespace

DosboxDrives ReadDosboxConf(std::string_view text, const std::string& name,
                            const std::string& home) {
  if (text.find('\0') != std::string_view::npos) {
    DosboxDrives drives;
    drives.unusable = "is not text (it holds a NUL byte)";
    return drives;
  }
  Reader reader(name, home);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    reader.Line(++number, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return reader.Finish();
}

namespace {

// The configuration as named: --dosbox-conf, else the variable ("" for none).
std::string DosboxConfName() {
  std::string name = TheOptions().dosboxConf;
  if (name.empty()) name = platform::TheDos().GetEnv(kDosboxConfVariable).value_or("");
  return name;
}

// The path the named configuration is read from: "~/" in the name too, for a
// name given as --dosbox-conf=~/... that no shell expanded.
std::string DosboxConfPath(const std::string& name, const std::string& home) {
  std::string problem;
  return ExpandHome(name, home, &problem).value_or(name);
}

}  // namespace

std::string DosboxConfFile() {
  const std::string name = DosboxConfName();
  if (name.empty()) return name;
  return DosboxConfPath(name, platform::TheDos().GetEnv("HOME").value_or(""));
}

std::string LoadDosboxDrives() {
  platform::Dos& dos = platform::TheDos();
  const std::string name = DosboxConfName();
  if (name.empty()) return "";
  const std::string source =
      TheOptions().dosboxConf.empty() ? kDosboxConfVariable : "--dosbox-conf";
  const std::string home = dos.GetEnv("HOME").value_or("");
  const std::string path = DosboxConfPath(name, home);
  std::string why;
  const std::string text = ReadWholeFile(path, &why);
  const DosboxDrives drives =
      why.empty() ? ReadDosboxConf(text, name, home) : DosboxDrives{};
  if (why.empty()) why = drives.unusable;
  if (!why.empty())
    return "wickfold: " + source + ": the DOSBox configuration " + Shown(name) + " " +
           why;
  for (const DosboxMount& mount : drives.mounts)
    platform::SetConfiguredDrive(mount.letter, mount.folder);
  for (const DosboxImage& image : drives.images)
    platform::SetImageDrive(image.letter, "line " + std::to_string(image.line) +
                                              " of the DOSBox configuration " + name);
  for (const std::string& warning : drives.warnings) platform::AddWarning(warning);
  return "";
}

}  // namespace app
