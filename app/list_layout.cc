/*
 * Makes the parts of the file list, each with its finished text, and passes them straight to an
 * encoder that writes to the list file. The run calls Head, then Area for each area, then Tail,
 * which also finishes the file, so nothing can follow it. The producer keeps only a running area
 * number; counts and byte totals come from the caller. The functions further down make the texts
 * and can be called alone.
 */
#include "app/list_layout.h"

#include <cstdint>

#include "app/list_file.h"
#include "app/version.h"
#include "platform/files/text_file.h"
#include "support/dates.h"
#include "support/text.h"

namespace app {
namespace {

// Asks for the cache lines of an entry's payload from `bytes` on (up to 128
// bytes, which may span three lines), which will soon be read.
void Prefetch(const uint8_t* bytes) {
#if defined(__GNUC__) || defined(__clang__)
  // The sums are done on integers because the later addresses may lie past the payload's end. With
  // 64-byte lines, a payload starting 10 bytes into a line covers offsets 10 to 137, and the three
  // requests at 10, 74 and 137 touch each line once.
  const auto at = reinterpret_cast<std::uintptr_t>(bytes);
  __builtin_prefetch(reinterpret_cast<const void*>(at));
  __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
  __builtin_prefetch(reinterpret_cast<const void*>(at + 127));
#else
  (void)bytes;
#endif
}

std::string Centred78(const std::string& text) {
  return support::PadCentre(text, 78, ' ');
}

}  // namespace

ListProducer::ListProducer(ListFile& file, ListEncoder& encoder)
    : file_(file), encoder_(encoder) {
  // Must come before the first part, since the encoder's Out() dereferences the file pointer
  // unchecked.
  encoder_.WriteTo(file_);
}

void ListProducer::Head(const EditionHead& head) {
  HeadPart part{head, ReadOperatorText(OperatorFile::kHeader, head.headerFile),
                DateLine(head.today), std::nullopt};
  if (head.newSince) part.newFilesLine = NewFilesLine(*head.newSince);
  encoder_.Head(part);
}

void ListProducer::Area(const std::string& name, const std::string& description,
                        FileEntryList& entries, int32_t files, int64_t bytes, bool last) {
  // The part refers to the caller's name and description, so an encoder that needs them after this
  // call must copy them.
  encoder_.AreaHeading(AreaHeadingPart{++areas_, name, description, files, bytes,
                                       BoxLines(description), ColumnHeadingLines(),
                                       last});
  // After the sort the payloads lie all over memory, so those a few nodes
  // ahead are fetched early; the nodes themselves lie one after another, so
  // the memory a little beyond the node ahead is asked for too.
  constexpr int kAhead = 16;
  constexpr std::uintptr_t kNodesAhead = 1024;  // bytes
  support::ListNode* ahead = entries.First();
  // With 16 nodes or fewer this ends at null and nothing is fetched early.
  for (int k = 0; k < kAhead && ahead != nullptr; ++k) ahead = ahead->next;
  for (support::ListNode* node = entries.First(); node; node = entries.Next(node)) {
    // Done before the payload check below, so that a skipped node still moves this pointer on and
    // the distance stays 16.
    if (ahead != nullptr) {
      if (ahead->payload != nullptr) Prefetch(ahead->payload);
      Prefetch(reinterpret_cast<const uint8_t*>(reinterpret_cast<std::uintptr_t>(ahead) +
                                                kNodesAhead));
      ahead = ahead->next;
    }
    // A node that lost its payload to a memory shortage gets no line.
    if (!HasEntry(node)) continue;
    encoder_.Entry(EntryPart{node->payload});
  }
  encoder_.AreaTotals(AreaTotalsPart{files, bytes, AreaTotalsLine(files, bytes)});
}

void ListProducer::Tail(const std::string& footerFile, int32_t grandFiles,
                        int64_t grandBytes) {
  encoder_.Footer(ReadOperatorText(OperatorFile::kFooter, footerFile));
  std::string text = GrandTotalText(grandFiles, grandBytes);
  std::vector<std::string> box = BoxLines(text);
  // The box is made first because the text is moved away here.
  encoder_.GrandTotals(
      GrandTotalsPart{grandFiles, grandBytes, std::move(text), std::move(box)});
  encoder_.Closing(ClosingPart{ClosingLines()});
  // Only after the closing part, with which the encoder writes whatever it still holds.
  file_.Finish();
}

std::string DateLine(int32_t today) {
  return Centred78("List created on " + support::LongDate(today, true, true));
}

std::string NewFilesLine(int32_t since) {
  return Centred78("New files dated " + support::LongDate(since, true, true) +
                   " or later");
}

std::vector<std::string> BoxLines(const std::string& text) {
  // One more column on each side for the blanks around the text: "Games" gets a rule of 7.
  const std::string rule(text.size() + 2, '\xC4');  // ─
  return {"  \xD6" + rule + "\xB7",                 // ╓ ╖
          "  \xBA " + text + " \xBA",               // ║ ║
          "  \xD3" + rule + "\xBD"};                // ╙ ╜
}

std::vector<std::string> ColumnHeadingLines() {
  return {" Filename   St  Size     Date    D/L  Description", std::string(78, '-')};
}

std::string AreaTotalsLine(int32_t files, int64_t bytes) {
  return "> " + support::CountWithNoun(files, "file") + " using " +
         support::NumberWithCommas(bytes) + " bytes in this area.";
}

std::string GrandTotalText(int32_t files, int64_t bytes) {
  return support::PadCentre("For a total of " + support::NumberWithCommas(files) +
                                " files using " + support::NumberWithCommas(bytes) +
                                " bytes",
                            73, ' ');
}

std::string CompiledWithLine() {
  return std::string("Compiled using Wickfold Ver. ") + kVersionNumber;
}

std::vector<std::string> ClosingLines() {
  return {Centred78(CompiledWithLine()), Centred78(kCreditLine1),
          Centred78(kCreditLine2)};
}

OperatorText ReadOperatorText(OperatorFile kind, const std::string& name) {
  OperatorText text;
  if (name.empty()) return text;
  // Set before opening, so a named file that will not open differs from no name at all.
  text.named = true;
  platform::TextReader reader;
  if (!OpenOperatorFile(kind, name, &reader)) return text;
  while (!reader.AtEnd()) text.lines.push_back(reader.ReadLine());
  reader.Close();
  // The lines read up to the cut stay in the list.
  if (reader.Cut()) WarnCutShort(kind, name);
  return text;
}

}  // namespace app
