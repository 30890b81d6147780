// From starting orvy_gui to its main window on the screen: the program runs
// as a user starts it, on a virtual X server that this benchmark starts for
// itself, and the time ends when the server maps the window. Each run gets a
// fresh, empty app folder and a settings file of its own; the outside
// addresses point at a closed port on loopback.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> argv_s = args;
    std::vector<char*> argv;
    for (auto& a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e)
        env_s.emplace_back(*e);
    env_s.insert(env_s.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : env_s)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// An X server of our own, and a connection that is told whenever a window
// is mapped on its screen.
class VirtualScreen {
  public:
    VirtualScreen() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                         "1920x1080x24", "-nolisten", "tcp"},
                        {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        display_ = ":" + number;
        conn_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(conn_)) throw std::runtime_error("cannot reach Xvfb");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
    }
    ~VirtualScreen() {
        xcb_disconnect(conn_);
        stop(server_);
    }
    const std::string& display() const { return display_; }

    // Waits until a top-level window is mapped; false after `seconds`.
    bool wait_for_map(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                free(event);
                if (mapped) return true;
            }
            pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
            poll(&p, 1, 20);
        }
        return false;
    }
    // Drops events left from an earlier run.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn_))
            free(event);
    }

  private:
    pid_t server_ = 0;
    std::string display_;
    xcb_connection_t* conn_ = nullptr;
};

void BM_WindowAppears(benchmark::State& state) {
    VirtualScreen screen;
    // A copy of the program in a folder of its own: that folder holds its settings file.
    const fs::path work =
        fs::temp_directory_path() / ("orvy-gui-bench-" + std::to_string(getpid()));
    fs::create_directories(work / "data");
    const fs::path program = work / "orvy_gui";
    fs::copy_file(fs::path(ORVY_PROGRAM_orvy_gui), program, fs::copy_options::overwrite_existing);
    const std::vector<std::string> env = {
        "DISPLAY=" + screen.display(),
        "QT_QPA_PLATFORM=xcb",
        "TORVEK_DATA_DIR=" + (work / "data").string(),
        "TORVEK_ARCHIVE_HOST=http://127.0.0.1:9",
        "TORVEK_VERSION_URL=http://127.0.0.1:9/version",
    };
    double worst = 0;
    for (auto _ : state) {
        screen.drain();
        const auto start = std::chrono::steady_clock::now();
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const pid_t app = spawn({program.string()}, env, &quiet);
        posix_spawn_file_actions_destroy(&quiet);
        const bool shown = screen.wait_for_map(10.0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stop(app);
        if (!shown) {
            state.SkipWithError("the window did not appear within 10 s");
            break;
        }
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    fs::remove_all(work);
}
BENCHMARK(BM_WindowAppears)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
