/*
 * Writes an owner's buffers to a file in the order handed over, with up to two helper threads: one
 * writes, the other gives write-back hints. Hand swaps a full buffer in and raises busy_, which
 * lends in_flight_ and offset_ to the writer until it is lowered again, so WriteInFlight can run
 * without mutex_ on either thread. Finish and Stop end the writer before the hint thread, since
 * the writer feeds it.
 */
#include "platform/files/write_behind.h"

#include <utility>

#include "platform/files/dos.h"

namespace platform {

std::unique_ptr<WriteBehind> WriteBehind::ForNativeFile(NativeFile file) {
  return std::make_unique<WriteBehind>(
      [file](const char* bytes, std::size_t count, int64_t offset, std::size_t* done) {
        return WriteNative(file, bytes, count, offset, done);
      },
      HasWriteBack() ? WrittenHint([file](int64_t offset, int64_t length) {
        StartWriteBack(file, offset, length);
      })
                     : nullptr);
}

WriteBehind::WriteBehind(PositionedWrite write, WrittenHint written,
                         std::chrono::nanoseconds slow_hint, bool owner_writes)
    : write_(std::move(write)),
      written_(std::move(written)),
      slow_hint_(slow_hint),
      owner_may_write_(owner_writes) {
  // The hint thread is settled first, because the writer reads hint_thread_ without a lock.
  if (written_) hint_thread_ = StartQuietThread(&hinter_, [this] { RunHints(); });
  started_ = StartQuietThread(&thread_, [this] { Run(); });
}

WriteBehind::~WriteBehind() { Stop(); }

void WriteBehind::RunHints() {
  std::unique_lock<std::mutex> lock(hint_mutex_);
  for (;;) {
    hint_changed_.wait(
        lock, [this] { return hints_drop_ || hints_end_ || hint_to_ > hinted_to_; });
    // An end asked for with a range still open gives that range first. Ranges merge: if the writer
    // gets from 100 to 300 during the hint for [0, 100), the next one is [100, 300).
    if (hints_drop_ || hint_to_ <= hinted_to_) return;
    const int64_t from = hinted_to_, to = hint_to_;
    hinted_to_ = to;
    lock.unlock();
    const bool slow = HintTookTooLong(from, to);
    lock.lock();
    if (slow) return;  // the rest is left to the system
  }
}

bool WriteBehind::HintTookTooLong(int64_t from, int64_t to) {
  const auto start = std::chrono::steady_clock::now();
  written_(from, to - from);
  return std::chrono::steady_clock::now() - start > slow_hint_;
}

void WriteBehind::StopHints(bool drain) {
  // Not joinable when it was never started or is already joined, so a repeated call does nothing.
  if (!hinter_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(hint_mutex_);
    (drain ? hints_end_ : hints_drop_) = true;
  }
  hint_changed_.notify_all();
  hinter_.join();
}

int WriteBehind::WriteInFlight(bool hint_here) {
  std::size_t at = 0;
  // A short write goes on where it stopped: with 4 of 10 bytes moved, the other 6 go to offset_ +
  // 4.
  while (at < in_flight_count_) {
    std::size_t done = 0;
    const int rc = write_(in_flight_.data() + at, in_flight_count_ - at,
                          offset_ + static_cast<int64_t>(at), &done);
    if (rc != 0) return rc;
    if (done == 0) return kDosDiskWrite;  // the disk is full
    at += done;
  }
  offset_ += static_cast<int64_t>(in_flight_count_);
  if (!hint_here || !written_) return 0;
  if (hint_thread_) {
    // Buffers the owner wrote itself are taken up with the writer's next.
    {
      std::lock_guard<std::mutex> lock(hint_mutex_);
      hint_to_ = offset_;
    }
    hint_changed_.notify_one();
  } else {
    // From the end of the last hint on: buffers the owner wrote itself too.
    if (HintTookTooLong(hinted_to_, offset_)) written_ = nullptr;
    hinted_to_ = offset_;
  }
  return 0;
}

void WriteBehind::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (stop_) {
      busy_ = false;  // a buffer handed over and not begun is dropped
      return;
    }
    const bool write = error_ == 0;
    lock.unlock();
    const int rc = write ? WriteInFlight(true) : 0;
    lock.lock();
    if (error_ == 0) error_ = rc;
    busy_ = false;
    changed_.notify_all();
  }
}

int WriteBehind::Hand(std::vector<char>* buffer, std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Read before the wait, which ends only with busy_ false.
  const bool writer_behind = busy_;
  changed_.wait(lock, [this] { return !busy_; });
  if (error_ != 0) return error_;
  if (stop_) return kDosInvalidHandle;  // stopped: the file is no longer ours
  if (count == 0) return 0;
  std::swap(*buffer, in_flight_);
  in_flight_count_ = count;
  // With the count set to 16, this hand-over and the next 15 are written here, and the one after
  // them goes to the writer again.
  if (writer_behind && owner_may_write_) owner_writes_ = kOwnerWrites;
  if (!started_ || owner_writes_ > 0) {
    if (owner_writes_ > 0) --owner_writes_;
    // Written here and now. The writer, idle, touches nothing of ours until
    // the next hand-over.
    lock.unlock();
    const int rc = WriteInFlight(false);
    std::swap(*buffer, in_flight_);
    lock.lock();
    error_ = rc;
    return rc;
  }
  busy_ = true;
  changed_.notify_all();
  return 0;
}

int WriteBehind::Finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait comes before stop_ is set, because Run drops a buffer it has not begun once it sees
    // stop_.
    changed_.wait(lock, [this] { return !busy_; });
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  // With the writer joined, hint_to_ is final and error_ can be read without the lock.
  StopHints(error_ == 0);
  return error_;
}

void WriteBehind::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  StopHints(false);
}

}  // namespace platform
