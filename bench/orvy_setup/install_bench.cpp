// Installing the lesson data from an archive of 1,500 lesson files (about
// 5 MB) served on loopback: the time of one install, and the peak memory it
// adds, against an archive four times that size. The server runs in a
// process of its own so that its copy of the archives is not counted here.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "base/random.h"
#include "bench/peak_memory.h"
#include "orvy_setup/lesson_data.h"
#include "tests/support/http_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmallFiles = 1500;
constexpr int kLargeFiles = 6000;

// An archive of `files` lesson files of random groups (they compress little,
// like real lesson text), in the layout of the club's repository.
std::string lesson_archive(int files) {
    const fs::path path =
        fs::temp_directory_path() / ("orvy-bench-" + std::to_string(getpid()) + ".zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create the archive");
    std::vector<std::string> bodies;
    bodies.reserve(files + 1);
    base::Rng rng = base::make_rng(7);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    auto add = [&](const std::string& name, std::string body) {
        bodies.push_back(std::move(body));
        zip_source_t* source =
            zip_source_buffer(archive, bodies.back().data(), bodies.back().size(), 0);
        if (zip_file_add(archive, name.c_str(), source, 0) < 0)
            throw std::runtime_error(zip_strerror(archive));
    };
    add("quillbank-main/src/wordfilesconfigs/wordlists.json", "{\"fileOptions\": []}");
    for (int i = 0; i < files; ++i) {
        std::string text(5000, ' ');
        for (auto& c : text)
            c = alphabet[base::below(rng, alphabet.size())];
        add("quillbank-main/src/wordfiles/set" + std::to_string(i / 100) + "/lesson" +
                std::to_string(i) + ".txt",
            std::move(text));
    }
    if (zip_close(archive) != 0) throw std::runtime_error(zip_strerror(archive));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path);
    return bytes;
}

std::map<std::string, std::size_t> g_archive_bytes;

// Starts the server process; returns its port. It ends when this process does.
int start_server() {
    int port_pipe[2], life_pipe[2];
    if (pipe(port_pipe) != 0 || pipe(life_pipe) != 0) throw std::runtime_error("pipe");
    const std::map<std::string, int> repos{{"small", kSmallFiles}, {"large", kLargeFiles}};
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        close(life_pipe[1]);
        std::map<std::string, std::string> archives;
        for (const auto& [name, files] : repos)
            archives["/club/" + name + "/zip/refs/heads/main"] = lesson_archive(files);
        testing_support::LoopbackHttpServer server([&](const testing_support::ServerRequest& r) {
            testing_support::ServerReply reply;
            auto it = archives.find(r.target);
            if (it == archives.end()) {
                reply.status = 404;
                return reply;
            }
            reply.headers.push_back({"ETag", "\"bench\""});
            reply.body = it->second;
            return reply;
        });
        int port = server.port();
        std::size_t sizes[2] = {archives.at("/club/large/zip/refs/heads/main").size(),
                                archives.at("/club/small/zip/refs/heads/main").size()};
        (void)!write(port_pipe[1], &port, sizeof port);
        (void)!write(port_pipe[1], sizes, sizeof sizes);
        char byte;
        while (read(life_pipe[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(life_pipe[0]);  // the write end stays open until this process ends
    int port = 0;
    std::size_t sizes[2] = {0, 0};
    if (read(port_pipe[0], &port, sizeof port) != sizeof port ||
        read(port_pipe[0], sizes, sizeof sizes) != sizeof sizes)
        throw std::runtime_error("the server did not start");
    g_archive_bytes["large"] = sizes[0];
    g_archive_bytes["small"] = sizes[1];
    return port;
}

std::size_t g_peak_before_small = 0;
std::size_t g_peak_after_small = 0;

void install_from(benchmark::State& state, const std::string& repo, int files) {
    setenv("TORVEK_REPO", ("club/" + repo).c_str(), 1);
    const fs::path root =
        fs::temp_directory_path() / ("orvy-bench-data-" + std::to_string(getpid()));
    const std::size_t before = bench_support::peak_rss_bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(setup::install_data(root / "quillbank"));
    const std::size_t after = bench_support::peak_rss_bytes();
    fs::remove_all(root);
    if (repo == "small") {
        g_peak_before_small = before;
        g_peak_after_small = after;
    }
    state.counters["lesson_files"] = files;
    state.counters["archive_MB"] = g_archive_bytes[repo] / 1e6;
    // Peak memory that installing added: for the small archive over the
    // start, for the large one over what the small one already reached.
    const std::size_t base = repo == "small" ? g_peak_before_small : g_peak_after_small;
    state.counters["peak_added_MB"] = (after - std::min(after, base)) / 1e6;
    state.counters["peak_total_MB"] = after / 1e6;
}

void BM_InstallLessonData1500Files(benchmark::State& state) {
    install_from(state, "small", kSmallFiles);
}
void BM_InstallLessonData6000Files(benchmark::State& state) {
    install_from(state, "large", kLargeFiles);
}

BENCHMARK(BM_InstallLessonData1500Files)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallLessonData6000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: the server process must not inherit threads or big buffers.
    const int port = start_server();
    setenv("TORVEK_ARCHIVE_HOST", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
