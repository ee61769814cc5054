#include "platform/dos_path.h"

namespace platform {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

std::string DriveVariable(char letter) {
  return std::string("WICKFOLD_DRIVE_") + AsciiUpper(letter);
}

std::string UnmappedDriveWarning(char letter) {
  return std::string("Warning: drive ") + AsciiUpper(letter) +
         ": is not mapped to a folder; set " + DriveVariable(letter) +
         " to the folder that stands for it";
}

}  // namespace platform
