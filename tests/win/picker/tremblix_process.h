// The built tremblix.exe as a separate process, and the controls of its main window
// found by their places in the client area.
#pragma once
#include <windows.h>

#include <string>

namespace picker_test {

class TremblixProcess {
 public:
  TremblixProcess();  // starts it and waits for its main window
  ~TremblixProcess();  // closes it, by force if it does not end
  TremblixProcess(const TremblixProcess&) = delete;
  TremblixProcess& operator=(const TremblixProcess&) = delete;

  HWND mainWindow() const { return main_; }
  HWND crosshair() const { return crosshair_; }  // the crosshair
  HWND handleBox() const { return handleBox_; }  // the handle box
  HWND titleLabel() const { return titleLabel_; }  // the title label

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
  HWND crosshair_ = nullptr;
  HWND handleBox_ = nullptr;
  HWND titleLabel_ = nullptr;
};

// A window's text asked of the window itself (WM_GETTEXT), across processes.
std::string TextOf(HWND window);

}  // namespace picker_test
