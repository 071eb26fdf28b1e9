// The system-function table: each entry found by name in the right library, once;
// the fatal error's text; the floating-point state.
#include <float.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/number.h"
#include "runtime/process.h"
#include "runtime/system_functions.h"

namespace {

struct Source {
  const char* function;
  const char* library;
};

// Kernel32 is tried first, then Gdi32, then User32.
const Source kSources[] = {
    {"OpenFileMappingA", "kernel32.dll"}, {"MapViewOfFile", "kernel32.dll"},
    {"RtlMoveMemory", "kernel32.dll"},    {"CloseHandle", "kernel32.dll"},
    {"CreateDCA", "gdi32.dll"},           {"DeleteDC", "gdi32.dll"},
    {"PatBlt", "gdi32.dll"},              {"SetCapture", "user32.dll"},
    {"GetClipBox", "gdi32.dll"},          {"GetSystemMetrics", "user32.dll"},
    {"ReleaseCapture", "user32.dll"},     {"GetWindowRect", "user32.dll"},
    {"IsRectEmpty", "user32.dll"},        {"GetCursorPos", "user32.dll"},
    {"WindowFromPoint", "user32.dll"},    {"GetWindowTextLengthW", "user32.dll"},
    {"GetWindowTextW", "user32.dll"},     {"FindWindowA", "user32.dll"},
    {"FindWindowExA", "user32.dll"},      {"PostMessageA", "user32.dll"},
    {"GetLastError", "kernel32.dll"},
};

TEST(RuntimeSystemFunctions, EachIsFoundInTheFirstLibraryThatExportsIt) {
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.function);
    const sys::Resolved found = sys::Resolve(s.function);
    EXPECT_EQ(found.library, GetModuleHandleA(s.library));
    EXPECT_EQ(found.address, GetProcAddress(found.library, s.function));
    FreeLibrary(found.library);
  }
}

TEST(RuntimeSystemFunctions, AnEntryIsResolvedAtItsFirstCallOnceAndAnewAfterARelease) {
  const FARPROC real = GetProcAddress(GetModuleHandleA("user32.dll"), "IsRectEmpty");
  sys::ReleaseLibraries();
  EXPECT_EQ(sys::ResolvedAddress("IsRectEmpty"), nullptr) << "resolved before its first call";
  const RECT empty = {};
  const RECT full = {0, 0, 4, 4};
  EXPECT_TRUE(sys::IsRectEmpty(&empty));
  EXPECT_EQ(sys::ResolvedAddress("IsRectEmpty"), real);
  EXPECT_FALSE(sys::IsRectEmpty(&full));
  EXPECT_EQ(sys::ResolvedAddress("IsRectEmpty"), real) << "the second call changed the entry";
  EXPECT_EQ(sys::ResolvedAddress("PatBlt"), nullptr) << "an entry never called was resolved";
  sys::ReleaseLibraries();
  EXPECT_EQ(sys::ResolvedAddress("IsRectEmpty"), nullptr);
  EXPECT_TRUE(sys::IsRectEmpty(&empty));
  EXPECT_EQ(sys::ResolvedAddress("IsRectEmpty"), real) << "released entries resolve anew";
}

// GetLastError's own look-up, at its first call, must not overwrite the error it reads.
TEST(RuntimeSystemFunctions, GetLastErrorAtItsFirstCallReadsTheCallBeforeIt) {
  const HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(window);
  sys::ReleaseLibraries();
  EXPECT_FALSE(sys::PostMessageA(window, WM_NULL, 0, 0));
  EXPECT_EQ(sys::ResolvedAddress("GetLastError"), nullptr);
  EXPECT_EQ(sys::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// The functions newer than Windows 7: found where the system has them, a library loaded
// for them from the system folder, null where missing; a test's stand-in in place of
// either until the release.
TEST(RuntimeSystemFunctions, NewerFunctionsAreFoundByNameOrMissing) {
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  EXPECT_EQ(sys::NewerFunction("user32.dll", "GetDpiForWindow"), GetProcAddress(user32, "GetDpiForWindow"));
  const FARPROC monitorDpi = sys::NewerFunction("shcore.dll", "GetDpiForMonitor");
  EXPECT_NE(monitorDpi, nullptr);
  EXPECT_EQ(monitorDpi, GetProcAddress(GetModuleHandleA("shcore.dll"), "GetDpiForMonitor"));
  EXPECT_EQ(sys::NewerFunction("user32.dll", "GetDpiForNothing"), nullptr);
  EXPECT_EQ(sys::NewerFunction("tremblix_no_such_library.dll", "GetDpiForMonitor"), nullptr);

  const FARPROC standIn = GetProcAddress(user32, "IsRectEmpty");
  sys::StandIn("GetDpiForWindow", nullptr);
  sys::StandIn("GetDpiForMonitor", standIn);
  sys::StandIn("IsRectEmpty", standIn);
  EXPECT_EQ(sys::NewerFunction("user32.dll", "GetDpiForWindow"), nullptr);
  EXPECT_EQ(sys::NewerFunction("shcore.dll", "GetDpiForMonitor"), standIn);
  EXPECT_EQ(sys::ResolvedAddress("IsRectEmpty"), standIn);
  sys::ReleaseLibraries();
  EXPECT_EQ(sys::NewerFunction("user32.dll", "GetDpiForWindow"), GetProcAddress(user32, "GetDpiForWindow"));
  EXPECT_EQ(sys::NewerFunction("shcore.dll", "GetDpiForMonitor"), monitorDpi);
  EXPECT_EQ(sys::ResolvedAddress("IsRectEmpty"), nullptr);
}

TEST(RuntimeSystemFunctions, RtlMoveMemoryIsTheRealExport) {
  char buffer[] = "abcdef";
  sys::RtlMoveMemory(buffer + 1, buffer, 4);  // overlapping, as a move allows
  EXPECT_STREQ(buffer, "aabcdf");
}

TEST(RuntimeFatalError, TextHasTheCodeAndMessageLinesOnlyWhenGiven) {
  struct Case {
    int32_t code;
    const char* message;
    const char* text;
  };
  const Case cases[] = {
      {0, "", "运行时出错!\r\n\r\n"},
      {6, "调用DLL命令后发现堆栈错误",
       "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n"},
      {-7, "", "运行时出错!\r\n\r\n错误代码：-7\r\n\r\n"},
      {0, "载入窗口模板数据段出错!", "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::FatalErrorText(c.code, c.message), c.text);
}

TEST(RuntimeFloatingPoint, ResetMasksEveryExceptionAndRoundsToNearest) {
  _controlfp(_RC_CHOP, _MCW_RC);
  _controlfp(0, _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW);
  rt::ResetFloatingPoint();
  const unsigned int control = _controlfp(0, 0);
  EXPECT_EQ(control & _MCW_EM, static_cast<unsigned int>(_MCW_EM));
  EXPECT_EQ(control & _MCW_RC, static_cast<unsigned int>(_RC_NEAR));
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero)) << "no trap";
  EXPECT_EQ(common::Truncate(1e300 * 1e300), 0);
  EXPECT_EQ(std::nearbyint(2.5), 2.0);
}

}  // namespace
