// The text-screen kit: a grid of cells (a code-page-437 character and an
// attribute byte each), 80 columns by at least 25 rows, columns and rows
// counted from 1. Nothing here moves the cursor or scrolls.
#ifndef WICKFOLD_PLATFORM_SCREEN_H_
#define WICKFOLD_PLATFORM_SCREEN_H_

#include <cstdint>
#include <string>

namespace platform {

class Screen {
 public:
  virtual ~Screen() = default;
  virtual void FillScreen(uint8_t attribute, char c) = 0;
  virtual void PutText(int column, int row, uint8_t attribute, const std::string& text) = 0;
  virtual void PutMarkedText(int column, int row, uint8_t marked, uint8_t plain,
                             const std::string& text) = 0;
  virtual void ShadedPanel(int left, int top, int right, int bottom, uint8_t attribute) = 0;
  virtual void FrameBox(int left, int top, int right, int bottom, uint8_t attribute) = 0;
};

// The process-wide screen: on a terminal (standard output a tty, TERM not
// "dumb") it shows the grid; otherwise it shows nothing.
Screen& TheScreen();
void SetScreen(Screen* screen);  // nullptr restores the host one
// Sends any pending changes to the display now (end of run).
void FlushScreen();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_H_
