// Which program file names mean that a launcher started us.
#pragma once
#include <string_view>

namespace app {

// True when the last four bytes of the file name, lower-cased, are ".tmp".
bool RunsFromTemporaryFile(std::string_view programFileName);

}  // namespace app
