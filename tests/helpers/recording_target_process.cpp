#include "tests/helpers/recording_target_process.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/helpers/hung_target.h"

namespace harness {
namespace {

HANDLE CreateOutputFile(std::string& path) {
  char folder[MAX_PATH];
  char name[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "rec", 0, name);
  path = name;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

RecordView::RecordView(const std::string& title) {
  mapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, recording::MappingName(title).c_str());
  if (mapping_ == nullptr) return;
  record_ = static_cast<const recording::Record*>(
      MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(recording::Record)));
}

RecordView::~RecordView() {
  if (record_ != nullptr) UnmapViewOfFile(record_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
}

std::vector<recording::Entry> RecordView::Entries() const {
  std::vector<recording::Entry> entries;
  if (record_ == nullptr) return entries;
  // A plain read: the view is read-only, so no interlocked operation may touch it.
  const auto count = static_cast<uint32_t>(record_->count);
  MemoryBarrier();
  const uint32_t first = count > recording::kCapacity ? count - recording::kCapacity : 0;
  for (uint32_t n = first; n < count; ++n) entries.push_back(record_->entries[n % recording::kCapacity]);
  return entries;
}

RecordingTarget::RecordingTarget(const std::string& title, const RECT& where, const std::string& program,
                                 Dpi dpi) {
  char arguments[512];
  std::snprintf(arguments, sizeof arguments, "\"%s\" %ld %ld %ld %ld%s", title.c_str(), where.left,
                where.top, where.right - where.left, where.bottom - where.top,
                dpi == Dpi::kUnaware ? " unaware" : "");
  const HANDLE output = CreateOutputFile(outputPath_);
  process_ = std::make_unique<Process>(
      program, StartOptions{arguments, {}, CREATE_NO_WINDOW, output == INVALID_HANDLE_VALUE ? nullptr : output});
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  if (!process_->Started()) return;
  // The window comes last, after its record.
  PumpUntil([&] {
    window_ = FindWindowA(recording::kWindowClass, title.c_str());
    return window_ != nullptr || !process_->Running();
  }, kStartDeadlineMs);
  if (window_ != nullptr) record_ = std::make_unique<RecordView>(title);
}

RecordingTarget::~RecordingTarget() {
  if (process_) Close();
  record_.reset();
  process_.reset();
  if (!outputPath_.empty()) DeleteFileA(outputPath_.c_str());
}

std::vector<recording::Entry> RecordingTarget::Entries() const {
  return record_ ? record_->Entries() : std::vector<recording::Entry>{};
}

bool RecordingTarget::Close() {
  if (!process_ || !process_->Started()) return false;
  const std::optional<DWORD> code = process_->Close(window_);
  if (!code) process_->Kill();
  return code == 0u;
}

std::string RecordingTarget::Output() const {
  std::ifstream file(outputPath_, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

HungTarget::HungTarget(const std::string& title, const RECT& place, const std::string& program) {
  char arguments[512];
  std::snprintf(arguments, sizeof arguments, "\"%s\" %ld %ld %ld %ld", title.c_str(), place.left,
                place.top, place.right - place.left, place.bottom - place.top);
  process_ = std::make_unique<Process>(program, StartOptions{arguments});
  if (!process_->Started()) return;
  // The window comes last, after its record and its wake event.
  PumpUntil([&] {
    window_ = FindWindowA(reliability::kHungTargetClass, title.c_str());
    return window_ != nullptr || !process_->Running();
  }, kStartDeadlineMs);
  if (!window_) return;
  wake_ = OpenEventA(EVENT_MODIFY_STATE, FALSE, reliability::WakeEventName(title).c_str());
  record_ = std::make_unique<RecordView>(title);
  PumpUntil([&] { return WindowFromPoint(Centre(place)) == window_; }, kDeadlineMs);
}

HungTarget::~HungTarget() {
  Kill();
  if (wake_) CloseHandle(wake_);
}

void HungTarget::Wake() {
  if (wake_) SetEvent(wake_);
}

void HungTarget::Kill() {
  if (process_) process_->Kill();
}

std::vector<recording::Entry> HungTarget::Entries() const {
  return record_ ? record_->Entries() : std::vector<recording::Entry>{};
}

namespace {

constexpr uint32_t kMarkerWParam = 0x4D4B;      // no combination of MK_ flags
constexpr uint32_t kMarkerLParam = 0x7FFF7FFF;  // a point far off any client area

}  // namespace

void PostMarker(HWND window) { PostMessageA(window, WM_MOUSEMOVE, kMarkerWParam, kMarkerLParam); }

bool IsMarker(const recording::Entry& entry) {
  return entry.message == WM_MOUSEMOVE && entry.wParam == kMarkerWParam && entry.lParam == kMarkerLParam;
}

size_t Markers(const std::vector<recording::Entry>& entries) {
  return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), IsMarker));
}

int ClicksBetweenMarkers(const std::vector<recording::Entry>& entries) {
  int markers = 0, clicks = 0;
  for (const recording::Entry& e : entries) {
    if (IsMarker(e)) {
      if (++markers == 2) break;
    } else if (markers == 1 && e.message == WM_LBUTTONDOWN && e.lParam == kClickLParam) {
      ++clicks;
    }
  }
  return clicks;
}

std::vector<DWORD> ClickTimes(const std::vector<recording::Entry>& entries) {
  std::vector<DWORD> times;
  for (const recording::Entry& e : entries)
    if (e.message == WM_LBUTTONDOWN && e.lParam == kClickLParam) times.push_back(e.time);
  return times;
}

std::optional<size_t> WholeClicks(const std::vector<recording::Entry>& entries) {
  // {message, wParam} as the clicker posts them.
  constexpr uint32_t kClick[3][2] = {{WM_MOUSEMOVE, 2}, {WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 0}};
  size_t messages = 0;
  for (const recording::Entry& e : entries) {
    if (e.lParam != kClickLParam || IsMarker(e)) continue;
    const auto& expected = kClick[messages++ % 3];
    if (e.message != expected[0] || e.wParam != expected[1]) return std::nullopt;
  }
  if (messages % 3 != 0) return std::nullopt;
  return messages / 3;
}

}  // namespace harness
