// The setup never catches a C++ exception: every failure it expects travels as
// a value. What the standard library would throw (out of memory, a thread that
// cannot start, a length beyond max_size) therefore ends the process either way.
// Ending it here, directly, keeps the library's exception classes, their
// copy-on-write strings and the name demangler of the default terminate
// handler out of the executable: about a third of its weight.
#include <cstdlib>

namespace {
[[noreturn]] void fatal() { std::abort(); }
}  // namespace

namespace std {
[[noreturn]] void __throw_bad_cast() { fatal(); }
[[noreturn]] void __throw_bad_alloc() { fatal(); }
[[noreturn]] void __throw_bad_typeid() { fatal(); }
[[noreturn]] void __throw_bad_exception() { fatal(); }
[[noreturn]] void __throw_bad_array_new_length() { fatal(); }
[[noreturn]] void __throw_bad_function_call() { fatal(); }
[[noreturn]] void __throw_logic_error(const char*) { fatal(); }
[[noreturn]] void __throw_domain_error(const char*) { fatal(); }
[[noreturn]] void __throw_invalid_argument(const char*) { fatal(); }
[[noreturn]] void __throw_length_error(const char*) { fatal(); }
[[noreturn]] void __throw_out_of_range(const char*) { fatal(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { fatal(); }
[[noreturn]] void __throw_runtime_error(const char*) { fatal(); }
[[noreturn]] void __throw_range_error(const char*) { fatal(); }
[[noreturn]] void __throw_overflow_error(const char*) { fatal(); }
[[noreturn]] void __throw_underflow_error(const char*) { fatal(); }
[[noreturn]] void __throw_system_error(int) { fatal(); }
}  // namespace std

namespace __gnu_cxx {
// The default handler demangles the exception's type name for stderr, which a
// GUI program does not have.
[[noreturn]] void __verbose_terminate_handler() { fatal(); }
}  // namespace __gnu_cxx
