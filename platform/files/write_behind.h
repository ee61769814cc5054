// Writing a file on a thread of its own while its owner fills the next
// buffer (double buffering).
//
// The owner hands over one full buffer at a time; the writer thread writes
// it at the file's next offset while the owner goes on with the buffer it
// got back. At most one buffer is in flight: a hand-over first waits for the
// one before it to be written (and where the writer is the slower of the two,
// the owner writes the next few buffers itself). The writer touches nothing
// but its buffer and the file it was given (a native descriptor or HANDLE,
// taken once), so the owner may go on opening and closing other files
// meanwhile. A write that fails (or moves nothing) stops the writing; its
// DOS code is kept (the first one only) and given back at the next hand-over
// or at Finish, so the owner reports it where it would have reported its
// own write's.
#ifndef WICKFOLD_PLATFORM_FILES_WRITE_BEHIND_H_
#define WICKFOLD_PLATFORM_FILES_WRITE_BEHIND_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The host's own file behind a DOS handle: a descriptor on POSIX, a HANDLE
// on Windows.
using NativeFile = std::intptr_t;

class WriteBehind {
 public:
  // Writes count bytes (count > 0) at offset; *done is how many it moved
  // (fewer only with an error, or 0 when the file took nothing). Returns 0
  // or a DOS code. Called on the writer thread only.
  using PositionedWrite = std::function<int(const char* bytes, std::size_t count,
                                            int64_t offset, std::size_t* done)>;
  // Called after the writer wrote a buffer, for [offset, offset + length)
  // from where the last call ended (so buffers the owner wrote itself are
  // in it too): where the host can, it starts putting the bytes on the disk
  // without waiting for them. May do nothing. It is called on a thread of
  // its own, so that the writer goes on writing meanwhile (where that thread
  // cannot be started, on the writer's); buffers written while a call runs
  // are taken up by the next. One that takes longer than slow_hint is not
  // called again for this file: the disk is slower than the run, and Finish
  // waits for the call in flight.
  using WrittenHint = std::function<void(int64_t offset, int64_t length)>;
  static constexpr std::chrono::milliseconds kSlowHint{2};
  static constexpr int kOwnerWrites = 16;

  // The writer for a native file, written from offset 0 on, with the host's
  // own positioned write (WriteNative) and write-back hint (StartWriteBack).
  static std::unique_ptr<WriteBehind> ForNativeFile(NativeFile file);

  // Starts the writer thread. Where none can be started (Started false),
  // every hand-over is written at once on the caller's thread instead, with
  // the same answers.
  // A writer that does more than copy bytes (owner_writes false) keeps
  // every buffer to itself, however far behind it is: its work is what the
  // owner hands it over for.
  explicit WriteBehind(PositionedWrite write, WrittenHint written = nullptr,
                       std::chrono::nanoseconds slow_hint = kSlowHint,
                       bool owner_writes = true);
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // Stop.
  ~WriteBehind();

  // Hands over the first count bytes of *buffer to be written after
  // everything handed over before. Waits until the previous buffer is
  // written, then swaps: *buffer comes back as that buffer (its size as it
  // was; empty after the first hand-over), ready to be filled again.
  // Where the writer was still at the previous buffer (the owner outpaces
  // it, as when it only copies bytes in), this one and the next
  // kOwnerWrites - 1 are written at once on the caller's thread instead and
  // come back as they went: handing them over would only add the hand-over,
  // and the writer's reading them from another processor's cache, to the
  // writer's time. Returns 0, or the DOS code of a write that failed
  // (before, or here). A count of 0 hands over nothing (it only waits for
  // the writer).
  int Hand(std::vector<char>* buffer, std::size_t count);
  // Waits until everything handed over is written and every hint asked for
  // is given, and stops the threads. Returns 0 or the first write's DOS
  // code.
  int Finish();
  // Waits for the write (and write-back hint) in flight, if any, writes and
  // hints nothing more and joins the threads: once it returns, nothing
  // touches the file. Safe to call again.
  void Stop();

  bool Started() const { return started_; }

 private:
  void Run();
  // Writes in_flight_'s bytes at offset_, and asks for the write-back of
  // what was written; 0 or the DOS code. `hint_here`: where the hints have no
  // thread, the hint is given here and now (on the writer thread only).
  int WriteInFlight(bool hint_here);
  // The hint thread's loop; and its end, once the last range asked for was
  // taken up (`drain`) or at once.
  void RunHints();
  void StopHints(bool drain);
  // Gives the hint for [from, to); true when it took longer than slow_hint_.
  bool HintTookTooLong(int64_t from, int64_t to);

  PositionedWrite write_;
  WrittenHint written_;  // the hint thread's (or writer's); dropped once one was slow
  std::chrono::nanoseconds slow_hint_;
  bool owner_may_write_;  // the owner writes buffers itself when it outpaces the writer
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_:
  std::vector<char> in_flight_;  // the buffer the writer owns
  std::size_t in_flight_count_ = 0;
  bool busy_ = false;  // in_flight_ holds bytes not yet written
  bool stop_ = false;  // write nothing more, end the thread
  int error_ = 0;      // the first write's DOS code
  // The writer thread's own, and the owner's while the writer is idle:
  int64_t offset_ = 0;
  // The write-back hints: the end of the bytes written so far, as the hint
  // thread is told it (under hint_mutex_), and the end of the last hint (the
  // hint thread's own, or the writer's where there is none).
  std::mutex hint_mutex_;
  std::condition_variable hint_changed_;
  int64_t hint_to_ = 0;
  bool hints_end_ = false;   // under hint_mutex_: take up what is asked, then end
  bool hints_drop_ = false;  // under hint_mutex_: end at once
  int64_t hinted_to_ = 0;
  bool hint_thread_ = false;  // the hints have a thread of their own
  std::thread hinter_;
  // The owner's: how many more hand-overs it writes itself.
  int owner_writes_ = 0;
  bool started_ = false;
  std::thread thread_;
};

// Host-specific (write_behind_posix.cc, write_behind_windows.cc).

// Writes count bytes at offset in file, as HostDos::Write would, with the
// same codes: *done short with 0 means the file took nothing more.
int WriteNative(NativeFile file, const char* bytes, std::size_t count, int64_t offset,
                std::size_t* done);
// Linux: starts the write-back of the range without waiting for it, so that
// little is left to do when the file is closed or renamed. Elsewhere nothing.
void StartWriteBack(NativeFile file, int64_t offset, int64_t length);
// True where StartWriteBack does something.
bool HasWriteBack();
// Starts a thread running body with every signal held off it (POSIX), so the
// run's own handlers stay on the run's thread. False when none can be started.
bool StartQuietThread(std::thread* thread, std::function<void()> body);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_WRITE_BEHIND_H_
