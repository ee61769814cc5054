/*
 * Holds the parts of HostDos that need no host file calls, with the name rules its file operations
 * rely on. A search path is split into folder and pattern, and entries are matched against the
 * pattern. Temporary names are built and recognised here by the same rules, so a change to one
 * side must be made to the other. The clock calls share the last time given, which lets a polling
 * loop sleep.
 */
#include "platform/files/host_dos.h"

#include <chrono>
#include <random>
#include <thread>

#include "platform/process/child_process.h"
#include "platform/process/host_clock.h"
#include "support/text.h"

namespace platform {
namespace {

bool MatchFrom(const std::string& name, std::size_t n, const std::string& pattern,
               std::size_t p) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      // Tries each possible length for the star, from nothing to the whole rest: for "A.SL2" and
      // "*.SL2", k = 0 fails on the dot and k = 1 matches.
      for (std::size_t k = n; k <= name.size(); ++k)
        if (MatchFrom(name, k, pattern, p + 1)) return true;
      return false;
    }
    // A '?' needs a character too, so "FILE?" does not match "FILE".
    if (n >= name.size()) return false;
    if (pattern[p] != '?' &&
        support::AsciiUpper(pattern[p]) != support::AsciiUpper(name[n]))
      return false;
    ++n;
    ++p;
  }
  return n == name.size();
}

bool SameTime(const DosTime& a, const DosTime& b) {
  return a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
         a.hundredths == b.hundredths;
}

}  // namespace

bool MatchesDosPattern(const std::string& name, const std::string& pattern) {
  // Also takes names without a dot, such as "README", which MatchFrom would refuse.
  if (pattern == "*.*") return true;
  return MatchFrom(name, 0, pattern, 0);
}

std::string SplitDosSearchPath(const std::string& path, std::string* last) {
  std::string::size_type cut = path.find_last_of("\\/");
  if (cut == std::string::npos) {
    // "C:*.TXT" names entries of the drive's folder.
    if (path.size() >= 2 && path[1] == ':') {
      *last = path.substr(2);
      return path.substr(0, 2);
    }
    *last = path;
    return "";
  }
  *last = path.substr(cut + 1);
  return path.substr(0, cut + 1);
}

namespace {

constexpr std::size_t kTokenLength = 12;
constexpr char kTokenCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::string NewTemporaryToken() {
  std::random_device random;
  std::string token;
  // The size less one leaves out the closing NUL, so the index runs from 0 to 35.
  for (std::size_t i = 0; i < kTokenLength; ++i)
    token += kTokenCharacters[random() % (sizeof kTokenCharacters - 1)];
  return token;
}

std::string TemporaryFileName(const std::string& target, const std::string& token) {
  const std::string suffix = "." + token + ".$$$";
  // The suffix is 1 + 12 + 4 = 17 bytes, so targets of up to 238 bytes keep their name.
  if (target.size() + suffix.size() <= 255) return target + suffix;
  return "WICKFOLD" + suffix;
}

bool IsTemporaryFileName(const std::string& name, const std::string& target) {
  const std::string end = ".$$$";
  if (name.size() <= end.size() ||
      name.compare(name.size() - end.size(), end.size(), end))
    return false;
  const std::string stem = name.substr(0, name.size() - end.size());
  // The last dot is the one before the token; "LIST.TXT" keeps its own dot in the prefix.
  const std::string::size_type dot = stem.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string prefix = stem.substr(0, dot);
  const std::string token = stem.substr(dot + 1);
  if (prefix != target && prefix != "WICKFOLD") return false;
  // A token of ours, or a process number: a folder may hold temporaries
  // named that way by killed runs of other builds, and they go too.
  const bool digits = !token.empty() && token.size() <= 10 &&
                      token.find_first_not_of("0123456789") == std::string::npos;
  const bool ours = token.size() == kTokenLength &&
                    token.find_first_not_of(kTokenCharacters) == std::string::npos;
  return digits || ours;
}

DosVersion HostDos::Version() { return DosVersion{5, 0}; }

DosDate HostDos::GetDate() {
  LocalNow now = HostLocalNow();
  return DosDate{now.tm.tm_year + 1900, now.tm.tm_mon + 1, now.tm.tm_mday};
}

void HostDos::SetDate(const DosDate&) {}

DosTime HostDos::GetTime() {
  LocalNow now = HostLocalNow();
  DosTime time{now.tm.tm_hour, now.tm.tm_min, now.tm.tm_sec,
               static_cast<int>(now.nanoseconds / 10000000)};
  // The initial -1 fields equal no real time, so the first call never waits.
  if (!SameTime(time, last_time_)) {
    time_repeats_ = 0;
  } else if (++time_repeats_ >= 2) {
    while (SameTime(time, last_time_)) {
      // With 123456789 nanoseconds, 6543211 remain to the next hundredth. The clock is then read
      // again, as it may still show the old one.
      long to_next = 10000000 - now.nanoseconds % 10000000;
      std::this_thread::sleep_for(std::chrono::nanoseconds(to_next));
      now = HostLocalNow();
      time = DosTime{now.tm.tm_hour, now.tm.tm_min, now.tm.tm_sec,
                     static_cast<int>(now.nanoseconds / 10000000)};
    }
    time_repeats_ = 0;
  }
  last_time_ = time;
  return time;
}

int HostDos::RunChild(const std::string& program,
                      const std::vector<std::string>& arguments, int* exit_status) {
  return RunChildProcess(program, arguments, exit_status);
}

HostDos& TheHostDos() {
  static HostDos dos;
  return dos;
}

}  // namespace platform
