// Where fenro --convert writes: through a symbolic link to the file it leads to, never through one
// that leads nowhere; a hard-linked output keeps its names together where it can reach them, and
// says so where it cannot.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/run.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ConvertOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fenro_convert_out_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir / "fonts");
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "in.kdf", std::ios::binary) << font;
  }
  void TearDown() override { fs::remove_all(dir); }

  int Convert(const fs::path& output) {
    const std::string in = (dir / "in.kdf").string();
    const std::string out = output.string();
    const char* argv[] = {"fenro", "--convert", in.c_str(), out.c_str(), "--to", "kdf"};
    ::testing::internal::CaptureStderr();
    const int status = RunFenro(6, argv);
    err = ::testing::internal::GetCapturedStderr();
    return status;
  }

  const std::string font = std::string(12288, '\x5a');
  fs::path dir;
  std::string err;
};

// A link to a file that does not exist is refused as cp refuses it: the link stays, nothing is
// made where it leads, and the status is 1.
TEST_F(ConvertOutputTest, ADanglingLinkIsRefusedAndStays) {
  fs::create_symlink("../elsewhere/new.kdf", dir / "fonts" / "out.kdf");
  EXPECT_EQ(Convert(dir / "fonts" / "out.kdf"), 1);
  EXPECT_NE(err.find("not writing through dangling symlink"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_symlink(dir / "fonts" / "out.kdf"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "new.kdf"));
  // A link to a file that exists is written through, and stays a link.
  std::ofstream(dir / "elsewhere" / "new.kdf") << "old";
  EXPECT_EQ(Convert(dir / "fonts" / "out.kdf"), 0) << err;
  EXPECT_TRUE(fs::is_symlink(dir / "fonts" / "out.kdf"));
  EXPECT_EQ(ReadFile(dir / "elsewhere" / "new.kdf"), font);
}

// Names of the output in its folder and below it get the new file and stay one file; a name in
// another folder keeps the old one, and a line says the link was split.
TEST_F(ConvertOutputTest, AHardLinkedOutputStaysLinkedOrSaysItSplit) {
  std::ofstream(dir / "fonts" / "out.kdf") << "old";
  fs::create_directories(dir / "fonts" / "sub");
  fs::create_hard_link(dir / "fonts" / "out.kdf", dir / "fonts" / "sub" / "twin.kdf");
  EXPECT_EQ(Convert(dir / "fonts" / "out.kdf"), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(ReadFile(dir / "fonts" / "sub" / "twin.kdf"), font);
  EXPECT_EQ(fs::hard_link_count(dir / "fonts" / "out.kdf"), 2u);

  fs::create_hard_link(dir / "fonts" / "out.kdf", dir / "elsewhere" / "far.kdf");
  std::ofstream(dir / "in.kdf", std::ios::binary) << std::string(12288, '\x33');
  EXPECT_EQ(Convert(dir / "fonts" / "out.kdf"), 0) << err;
  EXPECT_NE(err.find("hard links"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(dir / "fonts" / "out.kdf"), std::string(12288, '\x33'));
  EXPECT_EQ(ReadFile(dir / "fonts" / "sub" / "twin.kdf"), std::string(12288, '\x33'));
  EXPECT_EQ(ReadFile(dir / "elsewhere" / "far.kdf"), font);
}

}  // namespace
}  // namespace host
