// Test support of the process tests: a temporary folder, a scoped
// environment variable, the program folder as current directory, and a
// bounded wait for a report file of the helper program.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace proc::testing {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::filesystem::path MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bx41-proc-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

// The program folder: BX41_BIN as ctest sets it, else the build's own (for
// a test binary run by hand).
inline std::filesystem::path BinDir() {
  const char* bin = std::getenv("BX41_BIN");
  if (bin != nullptr && bin[0] != '\0') return std::filesystem::path(bin);
#ifdef BX41_BIN_DIR
  return std::filesystem::path(BX41_BIN_DIR);
#else
  return {};
#endif
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The helper writes its report whole by a rename; wait for it a bounded
// time (a few seconds at most, normally milliseconds).
inline bool AwaitFile(const std::filesystem::path& file) {
  for (int i = 0; i < 1000; ++i) {
    if (std::filesystem::exists(file)) return true;
    usleep(5000);
  }
  return false;
}

// Lets a helper waiting on "await=FILE" go on when the test is done with
// it, also when the test fails early, so no helper outlives its test.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(std::filesystem::path file) : file_(std::move(file)) {}
  ~ReleaseOnExit() { Release(); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
  void Release() {
    if (!released_) std::ofstream(file_) << "go";
    released_ = true;
  }

 private:
  std::filesystem::path file_;
  bool released_ = false;
};

// Each test gets a private runtime folder, a scratch folder and the program
// folder (where the helper is) as current directory.
class ProcFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = MakeTempDir();
    ASSERT_FALSE(temp_.empty());
    std::filesystem::create_directory(temp_ / "run");
    runtime_.emplace("XDG_RUNTIME_DIR", (temp_ / "run").c_str());
    oldCwd_ = std::filesystem::current_path();
    ASSERT_FALSE(BinDir().empty()) << "BX41_BIN is not set";
    std::filesystem::current_path(BinDir());
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(temp_, ec);
  }
  std::string Path(const std::string& name) const { return (temp_ / name).string(); }

  std::filesystem::path temp_;
  std::filesystem::path oldCwd_;
  std::optional<ScopedEnv> runtime_;
};

}  // namespace proc::testing
