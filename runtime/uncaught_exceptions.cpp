// What libstdc++ does when a program throws and nothing catches, made terse. The
// program catches no exception anywhere, so a throw always ends in std::terminate and
// abort(); these definitions do the same without what a GUI program cannot show.
// Linked as an object into the program (never from an archive), so they take the place
// of libstdc++'s own: its verbose terminate handler brings a 45 KB demangler to print a
// type name to a console there is none of, and its throw helpers bring the exception
// classes and, through them, whole string instantiations and std::random_device.
// Every helper of libstdc++'s functexcept.o is defined, so that object is never linked.
#include <bits/functexcept.h>

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
// As a throw that nothing catches would: the terminate handler, then abort().
void __throw_bad_exception() { std::terminate(); }
void __throw_bad_alloc() { std::terminate(); }
void __throw_bad_array_new_length() { std::terminate(); }
void __throw_bad_cast() { std::terminate(); }
void __throw_bad_typeid() { std::terminate(); }
void __throw_logic_error(const char*) { std::terminate(); }
void __throw_domain_error(const char*) { std::terminate(); }
void __throw_invalid_argument(const char*) { std::terminate(); }
void __throw_length_error(const char*) { std::terminate(); }
void __throw_out_of_range(const char*) { std::terminate(); }
void __throw_out_of_range_fmt(const char*, ...) { std::terminate(); }
void __throw_runtime_error(const char*) { std::terminate(); }
void __throw_range_error(const char*) { std::terminate(); }
void __throw_overflow_error(const char*) { std::terminate(); }
void __throw_underflow_error(const char*) { std::terminate(); }
}  // namespace std
