/*
 * Runs programs as child processes for tests and supplies the temporary folders, file bytes and
 * FIFOs those tests need. StartedTool resolves a bare name through program(), spawns the child
 * with its output sent to two files in its own TempDir, and wait() reads them back once the child
 * has ended. The field pid_ ties these steps together: it is positive only while there is a child
 * left to signal, kill or reap. Fifos works apart from this, with a thread that lives as long as
 * the object.
 */
#include "tests/support/support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

fs::path program(const std::string& name) {
    static const std::pair<const char*, const char*> programs[] = {
#ifdef ORVY_PROGRAM_morse_render
        {"morse_render", ORVY_PROGRAM_morse_render},
#endif
#ifdef ORVY_PROGRAM_orvy_lessons
        {"orvy_lessons", ORVY_PROGRAM_orvy_lessons},
#endif
#ifdef ORVY_PROGRAM_orvy_voice
        {"orvy_voice", ORVY_PROGRAM_orvy_voice},
#endif
#ifdef ORVY_PROGRAM_orvy_setup
        {"orvy_setup", ORVY_PROGRAM_orvy_setup},
#endif
#ifdef ORVY_PROGRAM_orvy_gui
        {"orvy_gui", ORVY_PROGRAM_orvy_gui},
#endif
    };
    for (const auto& [known, path] : programs)
        if (name == known) return path;
    throw std::runtime_error("this build has no program " + name);
}

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = fs::temp_directory_path() / ("orvy-test-" + std::to_string(rd()));
        // False means the name is already taken, so a folder made by someone else is never adopted
        // and a new number is tried. Other failures throw from here at once, without a retry.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // The error code keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    // A bare file name such as "a.txt" has an empty parent, which there is no folder to create
    // for.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

StartedTool::StartedTool(const std::string& tool, const std::vector<std::string>& args,
                         const fs::path& cwd, const std::vector<std::string>& env) {
    const auto out_path = capture_ / "stdout", err_path = capture_ / "stderr";
    const std::string program =
        tool.find('/') == std::string::npos ? testing_support::program(tool).string() : tool;

    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // These pointers reach into the strings of argv_s, so that vector must not change from here
    // until the spawn; env_s and envp below follow the same rule.
    std::vector<char*> argv;
    for (auto& a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e)
        env_s.emplace_back(*e);
    env_s.insert(env_s.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : env_s)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tool that reads its input gets end of file at once instead of taking the test runner's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order added, so the capture files are opened before the folder changes.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // The signals that end a tool from a terminal do so whatever the test
    // runner ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the signal set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) throw std::runtime_error("cannot run " + program);
    pid_ = pid;
}

StartedTool::~StartedTool() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Reaps the child, so it has ended before capture_ is removed after this body.
    waitpid(pid_, nullptr, 0);
}

void StartedTool::signal(int signal_number) const {
    if (pid_ > 0) ::kill(pid_, signal_number);
}

RunResult StartedTool::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Makes signal() and the destructor do nothing from now on, as the system may give the reaped
    // number to another process.
    pid_ = -1;
    RunResult r;
    // An exit code of 3 gives 3; an end by SIGTERM, number 15, gives 128 + 15 = 143.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_bytes(capture_ / "stdout");
    r.err = read_bytes(capture_ / "stderr");
    return r;
}

Fifos::Fifos(std::vector<fs::path> paths) : paths_(std::move(paths)) {
    for (const auto& path : paths_)
        if (::mkfifo(path.c_str(), 0644) != 0)
            throw std::runtime_error("cannot make a FIFO at " + path.string());
    opener_ = std::jthread([this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            // Opening the writing end without blocking succeeds only while a
            // reader waits; closing it at once gives that reader end of file.
            for (const auto& path : paths_)
                if (const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
            // Bounds how long a reader waits to about one pause, without keeping a processor busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

// The thread reads paths_, so it must end before the members go. The FIFOs themselves stay on
// disk.
Fifos::~Fifos() {
    opener_.request_stop();
    opener_.join();
}

RunResult run_tool(const std::string& tool, const std::vector<std::string>& args,
                   const fs::path& cwd, const std::vector<std::string>& env) {
    // The temporary lives until the full expression ends, so its capture folder still exists while
    // wait() reads it.
    return StartedTool(tool, args, cwd, env).wait();
}

}  // namespace testing_support
