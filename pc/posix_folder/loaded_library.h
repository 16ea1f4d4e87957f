#pragma once

// A shared library loaded the first time one of its functions is called, so that a start that
// never uses it (a conversion, --version) does not pay for mapping and relocating it. Each
// library the program loads so has a file of forwarding functions with the library's own names
// and signatures (checked against its header): the callers stay as they would be with the
// library linked in.

namespace pc {

class LoadedLibrary {
 public:
  // soname: the file the dynamic loader looks for, with the ABI's number ("libz.so.1").
  explicit constexpr LoadedLibrary(const char* soname) : soname_(soname) {}

  // The address of an exported name, the library loaded on the first call. A library or name
  // that is missing ends the process with the dynamic loader's message, as a missing library
  // of the executable's own would have at its start.
  void* Symbol(const char* name);

  // The name as a function or a variable of the given type.
  template <typename Type>
  Type* Find(const char* name) {
    return reinterpret_cast<Type*>(Symbol(name));
  }

 private:
  void* Handle();

  const char* soname_;
  void* handle_ = nullptr;
};

}  // namespace pc

// One forwarding function: `result name parameters` calls the library's own `name` with
// `arguments`. The definition must match the header's declaration of the C function, so a
// wrong signature does not compile. The address is looked up once.
#define FENRO_FORWARD(library, result, name, parameters, arguments)  \
  extern "C" result name parameters {                                \
    static auto* const call = (library).Find<decltype(name)>(#name); \
    return call arguments;                                           \
  }
