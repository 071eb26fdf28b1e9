// libstdc++'s throw helpers and terminate handler, replaced for the program. A throw
// from the standard library ends as every exception does in this program: as a fatal
// error that names it (see FatalException), so the box reads alike whichever way the
// fault came. Replaced rather than caught because libstdc++'s own bring 130 KB:
// its verbose terminate handler a demangler to print a type name to a console there
// is none of, its throw helpers the exception classes and, through them, whole string
// instantiations and std::random_device.
// Linked as an object into the program (never from an archive), so these take the place
// of libstdc++'s; every helper of its functexcept.o is defined, so that object never links.
#include <bits/functexcept.h>

#include <string>

#include "runtime/process.h"

namespace {

[[noreturn]] void Uncaught(const char* what) {
  rt::FatalError(0, std::string("未处理的异常：") + what);
}

}  // namespace

namespace __gnu_cxx {
void __verbose_terminate_handler() { rt::FatalError(0, "未处理的异常"); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_exception() { Uncaught("std::bad_exception"); }
void __throw_bad_alloc() { Uncaught("std::bad_alloc"); }
void __throw_bad_array_new_length() { Uncaught("std::bad_array_new_length"); }
void __throw_bad_cast() { Uncaught("std::bad_cast"); }
void __throw_bad_typeid() { Uncaught("std::bad_typeid"); }
void __throw_logic_error(const char* what) { Uncaught(what); }
void __throw_domain_error(const char* what) { Uncaught(what); }
void __throw_invalid_argument(const char* what) { Uncaught(what); }
void __throw_length_error(const char* what) { Uncaught(what); }
void __throw_out_of_range(const char* what) { Uncaught(what); }
void __throw_out_of_range_fmt(const char* format, ...) { Uncaught(format); }
void __throw_runtime_error(const char* what) { Uncaught(what); }
void __throw_range_error(const char* what) { Uncaught(what); }
void __throw_overflow_error(const char* what) { Uncaught(what); }
void __throw_underflow_error(const char* what) { Uncaught(what); }
}  // namespace std
