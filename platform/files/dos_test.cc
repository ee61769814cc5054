/*
 * Checks that TodayJulian takes its day from the Dos object installed with SetDos. A small Dos
 * holding a settable date is installed, and its day number is compared with the support date
 * functions.
 */
#include "platform/files/dos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/dates.h"

namespace platform {
namespace {

// Answers a fixed date; nothing else of DOS is used here.
class DateOnlyDos : public Dos {
 public:
  explicit DateOnlyDos(DosDate date) : date_(date) {}
  // The file calls fail with DOS codes: 2 file not found, 5 access denied, 6 invalid handle.
  // Output arguments stay untouched.
  int Open(const std::string&, uint8_t, Handle*) override { return 2; }
  int Create(const std::string&, Handle*) override { return 5; }
  int Close(Handle) override { return 6; }
  int Seek(Handle, int64_t) override { return 6; }
  int Read(Handle, void*, uint32_t, uint32_t*) override { return 6; }
  int Write(Handle, const void*, uint32_t, uint32_t*) override { return 6; }
  int FileSize(Handle, int64_t*) override { return 6; }
  int LockRegion(uint8_t, Handle, uint32_t, uint32_t) override { return 6; }
  int FindFirst(const std::string&, uint8_t, FoundFile*) override { return 2; }
  int Rename(const std::string&, const std::string&) override { return 2; }
  int Delete(const std::string&) override { return 2; }
  std::optional<std::string> GetEnv(const std::string&) override { return std::nullopt; }
  DosVersion Version() override { return {3, 30}; }
  DosDate GetDate() override { return date_; }
  void SetDate(const DosDate& date) override { date_ = date; }
  DosTime GetTime() override { return {}; }
  bool HandlesSeeCurrentSize() const override { return true; }
  int RunChild(const std::string&, const std::vector<std::string>&, int*) override {
    return 2;
  }

 private:
  DosDate date_;
};

TEST(DosTest, TodayJulianReadsTheSystemDate) {
  DateOnlyDos dos({1991, 12, 25});
  SetDos(&dos);
  EXPECT_EQ(TodayJulian(), support::JulianDay(12, 25, 1991));
  EXPECT_EQ(support::LongDate(TodayJulian(), true, true), "Wednesday December 25, 1991");
  // 2100 is no leap year, so 1 March follows 28 February and is a Monday, day 1; counting a 29
  // February would give 2.
  dos.SetDate({2100, 3, 1});
  EXPECT_EQ(support::WeekDay(TodayJulian()), 1);
  // The installed object is local to this test, so it is taken out before it is destroyed.
  SetDos(nullptr);
}

}  // namespace
}  // namespace platform
