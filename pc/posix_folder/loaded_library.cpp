#include "pc/posix_folder/loaded_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pc {
namespace {

[[noreturn]] void Fail(const char* soname) {
  const char* why = dlerror();
  std::fprintf(stderr, "fenro: error while loading shared libraries: %s\n", why ? why : soname);
  std::fflush(stderr);
  // As the dynamic loader ends a program whose library is missing: nothing else runs.
  _exit(127);
}

// One lock for all libraries: loading is rare, and dlerror's message is per thread anyway.
std::mutex& LoadLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void* LoadedLibrary::Handle() {
  const std::lock_guard<std::mutex> hold(LoadLock());
  if (handle_ == nullptr) {
    // RTLD_LOCAL: the library's names stay out of the global scope, so nothing else binds to
    // them by accident; RTLD_NOW: a broken library fails here, not at some later call.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) Fail(soname_);
  }
  return handle_;
}

void* LoadedLibrary::Symbol(const char* name) {
  void* handle = Handle();
  dlerror();
  void* address = dlsym(handle, name);
  if (address == nullptr) Fail(soname_);
  return address;
}

}  // namespace pc
