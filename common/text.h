// The text commands the program uses. All texts are GBK byte strings and every
// count is in bytes; a byte of 0x80 or more leads a double-byte character.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// ASCII to its full-width GBK form (space -> A1A1, 0x21..0x7D -> A3 xx|0x80,
// '~' -> A1AB); double-byte characters are copied, a lone trailing lead byte is dropped.
std::string FullWidth(std::string_view text);

// ASCII capitals to lower case; double-byte characters pass through untouched.
std::string LowerCase(std::string_view text);

// The last `count` bytes of the text, or the whole text when it is shorter.
std::string RightPart(std::string_view text, std::size_t count);

// A text of `count` spaces.
std::string Spaces(std::size_t count);

struct ProgramPath {
  std::string folder;  // before the last backslash, no trailing backslash
  std::string file;    // after it, extension included
};

// Splits at the last backslash that is not the trail byte of a double-byte character.
ProgramPath SplitProgramPath(std::string_view path);

}  // namespace common
