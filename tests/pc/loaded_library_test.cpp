// A library loaded on first use: its functions found once it is loaded, and a missing library or
// name ends the run as the dynamic loader ends a program whose library is missing.
#include "pc/posix_folder/loaded_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pc {
namespace {

TEST(LoadedLibrary, FindsTheLibrarysOwnFunctions) {
  LoadedLibrary zlib("libz.so.1");
  using Version = const char*();
  Version* version = zlib.Find<Version>("zlibVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::strncmp(version(), "1.", 2), 0) << version();
}

TEST(LoadedLibraryDeathTest, AMissingLibraryOrNameEndsTheRunSayingWhich) {
  EXPECT_EXIT(LoadedLibrary("libfenro-missing.so.9").Symbol("f"), ::testing::ExitedWithCode(127),
              "fenro: error while loading shared libraries: libfenro-missing.so.9");
  EXPECT_EXIT(LoadedLibrary("libz.so.1").Symbol("no_such_function"), ::testing::ExitedWithCode(127),
              "no_such_function");
}

}  // namespace
}  // namespace pc
