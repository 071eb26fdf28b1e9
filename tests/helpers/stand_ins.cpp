// The tests' stand-ins for the system's functions (runtime/system_functions.h): the
// runtime asks them first while they are set, so a test runs the program's own look-up
// code with another answer. Linked into the tests alone: the program asks the system.
#include <windows.h>

#include <cstring>
#include <vector>

#include "runtime/system_functions.h"

namespace sys {
namespace {

struct Substitute {
  const char* name;
  FARPROC address;
};
std::vector<Substitute> standIns;

bool StoodInFor(const char* name, FARPROC* address) {
  // The latest of a name counts.
  for (auto it = standIns.rbegin(); it != standIns.rend(); ++it) {
    if (std::strcmp(it->name, name) != 0) continue;
    *address = it->address;
    return true;
  }
  return false;
}

}  // namespace

void StandIn(const char* name, FARPROC address) {
  // ReleaseLibraries unhooked the last test's stand-ins.
  if (lookUpFirst != &StoodInFor) standIns.clear();
  standIns.push_back({name, address});
  lookUpFirst = &StoodInFor;
  PlaceInEntry(name, address);
}

}  // namespace sys
