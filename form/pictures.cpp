#include "form/main_window.h"

#include "form/resource.h"

namespace form {
namespace {

// The JPEG files are compiled into the executable as RCDATA (tremblix.rc); a resource
// stays mapped for the life of the module, so the span never dangles.
rt::Bytes ModuleResource(int id) {
  HMODULE module = GetModuleHandle(nullptr);
  HRSRC found = FindResource(module, MAKEINTRESOURCE(id), RT_RCDATA);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const unsigned char*>(data), SizeofResource(module, found)};
}

}  // namespace

rt::Bytes ArrowPicture() { return ModuleResource(IDR_ARROW_PICTURE); }
rt::Bytes BareCrosshairPicture() { return ModuleResource(IDR_BARE_CROSSHAIR_PICTURE); }
rt::Bytes BannerPicture() { return ModuleResource(IDR_BANNER_PICTURE); }

}  // namespace form
