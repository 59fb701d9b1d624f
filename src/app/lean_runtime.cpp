// The setup never catches a C++ exception: every failure it expects travels as
// a value. What the standard library would throw (out of memory, a length
// beyond max_size) therefore ends the process either way.
// Ending it here, directly, keeps the library's exception classes, their
// copy-on-write strings and the name demangler of the default terminate
// handler out of the executable: about a third of its weight.
#include <cstdlib>
#include <memory>
#include <new>

namespace {
[[noreturn]] void fatal() { std::abort(); }

void* allocate(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    fatal();
}
}  // namespace

// The library's operator new throws std::bad_alloc when memory runs out,
// which ends the process here as well; but its throw brings the exception
// runtime, whose emergency pool and per-thread globals need MinGW's pthread
// library. Ending the process directly keeps all of that out. (Nothing here
// installs a new-handler, so there is none to call first.)
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms return null as they should (std::stable_sort would ask for its
// buffer this way); the library's would call the forms above inside a catch,
// which brings the exception runtime back. The over-aligned forms are left
// out: nothing here needs them, and the link without pthread would name them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

// Built without run-time type information (see CMakeLists.txt), std::make_shared's
// control block asks the library whether a type_info is its tag's, for callers
// built with it. Nothing here is, so only the tag's own address can match. The
// library's answer lives beside the weak-pointer exception and its locks, which
// would bring the exception runtime back.
bool _Sp_make_shared_tag::_S_eq(const type_info& ti) noexcept { return &ti == &_S_ti(); }
}  // namespace std

namespace __gnu_cxx {
// The default handler demangles the exception's type name for stderr, which a
// GUI program does not have.
void __verbose_terminate_handler() { fatal(); }
}  // namespace __gnu_cxx

// MinGW's start-up code installs the C library's default math error handler,
// which prints a message with fprintf to the standard error. The setup does
// no floating-point work that reaches it, and its standard error carries the
// one line of a failure to a script, which no other text may join. Keeping
// the default handling without the message keeps that printing out.
struct _exception;
extern "C" int _matherr(struct _exception*) { return 0; }
