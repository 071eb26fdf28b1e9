// The form at the display's DPI. At the system's DPI the window uses what the system
// made for it, shared (the stock font, the shared icon and pointer); at any other DPI,
// a monitor of another scale, the runtime makes its own for that DPI and releases them
// when the DPI changes again or the window goes.
#include "runtime/dpi.h"

#include "runtime/form_internal.h"
#include "runtime/gdi.h"

namespace rt {
namespace {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The frame and title bar around a client area at `dpi`.
SIZE FrameSize(DWORD style, DWORD exStyle, int dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjust = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
  RECT rect = {};
  if (adjust) {
    adjust(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi));
    return {rect.right - rect.left, rect.bottom - rect.top};
  }
  // The system's own metrics, which a system-aware program gets at the system's DPI.
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  const int system = SystemDpi();
  return {MulDiv(rect.right - rect.left, dpi, system), MulDiv(rect.bottom - rect.top, dpi, system)};
}

SIZE FrameSize(const Form& form, int dpi) { return FrameSize(form.desc->style & ~WS_VISIBLE, 0, dpi); }

HFONT FontFor(int dpi) {
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (dpi == SystemDpi()) return stock;
  LOGFONTW font = {};
  GetObjectW(stock, sizeof font, &font);
  font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
  font.lfWidth = MulDiv(font.lfWidth, dpi, SystemDpi());
  return CreateFontIndirectW(&font);
}

// A one-line edit box is at least one line of its font plus the sunken edge.
int EditHeight(HFONT font, int dpi, int height) {
  const ScreenDc dc;
  const Selection selected(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  const int least = metrics.tmHeight + 2 * MetricForDpi(SM_CYEDGE, dpi);
  return height < least ? least : height;
}

// At the system's DPI the window shows its class's icons (RegisterClasses), the program's
// at the system's sizes; at any other DPI it is given its own, made for that DPI.
void SetIcons(Form& form, int dpi) {
  const bool system = dpi == SystemDpi();
  if (system && !form.ownIcons[0] && !form.ownIcons[1]) return;
  const HICON big = system ? nullptr : ProgramIcon(form.desc->icon, dpi, false);
  const HICON small = system ? nullptr : ProgramIcon(form.desc->icon, dpi, true);
  SendMessageW(form.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(form.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  for (HICON& icon : form.ownIcons) {
    if (icon) DestroyIcon(icon);
  }
  form.ownIcons[0] = big;
  form.ownIcons[1] = small;
}

HCURSOR PointerCursor(const Pointer& pointer, int dpi, bool* owned) {
  *owned = false;
  if (!pointer.id) return nullptr;
  HCURSOR cursor = nullptr;
  if (pointer.fromProgram && dpi != SystemDpi()) {
    // The program's pointers are numbered resources, the same under either name.
    cursor = static_cast<HCURSOR>(LoadImageW(Instance(), reinterpret_cast<LPCWSTR>(pointer.id), IMAGE_CURSOR,
                                             MetricForDpi(SM_CXCURSOR, dpi),
                                             MetricForDpi(SM_CYCURSOR, dpi), 0));
    *owned = cursor != nullptr;
  } else {
    // The system draws its own pointers at the size for the display.
    cursor = LoadCursorA(pointer.fromProgram ? Instance() : nullptr, pointer.id);
  }
  return cursor ? cursor : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
}

// Made again for the new DPI when the pointer next comes over the control.
void ReleasePointers(Form& form) {
  for (Control& control : form.controls) {
    if (control.ownsCursor) DestroyCursor(control.cursor);
    control.cursor = nullptr;
    control.ownsCursor = false;
  }
}

void SetFont(Form& form, int dpi) {
  const HFONT previous = form.font;
  form.font = FontFor(dpi);
  if (form.font == previous) return;
  SendMessageW(form.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(form.font), FALSE);
  for (const Control& control : form.controls)
    if (control.hwnd) SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(form.font), TRUE);
  if (previous && previous != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(previous);
}

}  // namespace

int SystemDpi() {
  static const int dpi = [] {
    const ScreenDc dc;
    return GetDeviceCaps(dc, LOGPIXELSY);
  }();
  return dpi;
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: the one the monitor's scale gives
  UINT dpi = 0, dpiX = 0;
  if (const auto get = User32Function<GetDpiForWindowFn>("GetDpiForWindow")) {
    dpi = get(window);
  } else if (const auto get = reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void (*)()>(
                 sys::NewerFunction("shcore.dll", "GetDpiForMonitor")))) {
    if (FAILED(get(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &dpiX, &dpi))) dpi = 0;
  }
  return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

int MetricForDpi(int index, int dpi) {
  using GetMetricForDpi = int(WINAPI*)(int, UINT);
  const auto get = User32Function<GetMetricForDpi>("GetSystemMetricsForDpi");
  if (get) return get(index, static_cast<UINT>(dpi));
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

HICON ProgramIcon(int resource, int dpi, bool small) {
  const bool shared = dpi == SystemDpi();
  return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                       MetricForDpi(small ? SM_CXSMICON : SM_CXICON, dpi),
                                       MetricForDpi(small ? SM_CYSMICON : SM_CYICON, dpi), shared ? LR_SHARED : 0));
}

SIZE WindowSize(const Form& form, int dpi) { return WindowSize(form, dpi, FrameSize(form, dpi)); }

SIZE WindowSize(const Form& form, int dpi, SIZE frame) {
  const FormDesc& desc = *form.desc;
  // The stored size is the outer size at 96 dpi: its client area is what scales.
  const SIZE frame96 = FrameSize(form, kFormDpi);
  return {Scaled(desc.width - frame96.cx, dpi) + frame.cx, Scaled(desc.height - frame96.cy, dpi) + frame.cy};
}

SIZE OwnFrame(HWND window) {
  RECT outer, client;
  // Through the table, which has it for the picker: the exe imports it nowhere else.
  sys::GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  return {outer.right - outer.left - client.right, outer.bottom - outer.top - client.bottom};
}

bool PerMonitorV2(HWND window) {
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using AreEqual = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
  const auto context = User32Function<GetContext>("GetWindowDpiAwarenessContext");
  const auto equal = User32Function<AreEqual>("AreDpiAwarenessContextsEqual");
  // Compared by the system: a context carries flags besides the awareness.
  return context && equal && equal(context(window), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

RECT ControlRect(const Form& form, int index) {
  const ControlDesc& desc = *form.controls[index].desc;
  const int dpi = form.dpi;
  // The edges are scaled, not the sizes, so that controls that meet at 96 dpi meet at any.
  RECT rect = {Scaled(desc.left, dpi), Scaled(desc.top, dpi), Scaled(desc.left + desc.width, dpi),
               Scaled(desc.top + desc.height, dpi)};
  if (desc.kind == Kind::EditBox) rect.bottom = rect.top + EditHeight(form.font, dpi, rect.bottom - rect.top);
  return rect;
}

void LayOut(Form& form, int dpi) {
  form.dpi = dpi;
  SetFont(form, dpi);
  SetIcons(form, dpi);
  ReleasePointers(form);
  for (int i = 0; i < static_cast<int>(form.controls.size()); ++i) {
    const HWND hwnd = form.controls[i].hwnd;
    if (!hwnd) continue;
    const RECT rect = ControlRect(form, i);
    MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
}

HCURSOR ControlPointer(const Form& form, Control& control) {
  if (!control.cursor) control.cursor = PointerCursor(control.desc->pointer, form.dpi, &control.ownsCursor);
  return control.cursor;
}

void ReleaseDpiObjects(Form& form) {
  ReleasePointers(form);
  for (HICON& icon : form.ownIcons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
  if (form.font && form.font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(form.font);
  form.font = nullptr;
}

}  // namespace rt
