// Test helpers: a temporary folder per test, running a tool and capturing
// what it prints, and the paths of programs and fixtures.
#pragma once

#include <filesystem>

#include <string>
#include <thread>
#include <vector>
#include "base/errors.h"

namespace testing_support {

namespace fs = std::filesystem;

// Where this build put one of the programs ("orvy_voice"); the test fails
// when the build has no such program.
fs::path program(const std::string& name);
inline fs::path source_dir() {
    return ORVY_SOURCE_DIR;
}
inline fs::path fixtures() {
    return ORVY_FIXTURES;
}

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program `tool` (a name for program(), or a path to a copy of one)
// with the arguments (no shell) in `cwd`, with extra environment entries
// "NAME=value"; waits for it and captures both streams.
RunResult run_tool(const std::string& tool, const std::vector<std::string>& args,
                   const fs::path& cwd = {}, const std::vector<std::string>& env = {});

// A tool started as run_tool() starts it, without waiting for it; one still
// running when this object goes is killed.
class StartedTool {
  public:
    StartedTool(const std::string& tool, const std::vector<std::string>& args,
                const fs::path& cwd = {}, const std::vector<std::string>& env = {});
    ~StartedTool();
    StartedTool(const StartedTool&) = delete;
    StartedTool& operator=(const StartedTool&) = delete;

    void signal(int signal_number) const;
    // Waits for its end: both streams, and the exit status or 128 plus the
    // number of the signal that ended it.
    RunResult wait();

  private:
    TempDir capture_;
    int pid_ = -1;
};

std::string read_bytes(const fs::path& path);

// FIFOs made at `paths` for inputs that must be refused. While this object
// lives, a reader that opens one gets an empty file at once instead of
// waiting for a writer forever, so a test of code that wrongly opens one
// fails on its result instead of hanging.
class Fifos {
  public:
    explicit Fifos(std::vector<fs::path> paths);
    ~Fifos();
    Fifos(const Fifos&) = delete;
    Fifos& operator=(const Fifos&) = delete;

  private:
    std::vector<fs::path> paths_;
    std::jthread opener_;
};

// "{Kind}: {message}" of the failure that f() throws, or "no error".
template <class F>
std::string error_of(F f) {
    try {
        f();
    } catch (const base::Error& e) {
        return std::string(e.kind()) + ": " + e.what();
    }
    return "no error";
}
void write_bytes(const fs::path& path, const std::string& bytes);

}  // namespace testing_support
