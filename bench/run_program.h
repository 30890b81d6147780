// A program run as a user starts it, a process of its own, for the
// benchmarks' figures of whole runs, and the samples of the WAV files the
// tools write.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench_support {

struct Run {
    double seconds = 0;      // wall time
    double cpu_seconds = 0;  // user and system time: what the run costs on a busy machine
    double peak_mb = 0;      // peak resident memory
    bool ok = false;         // exited with 0
};

inline double seconds_of(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs a program with its output thrown away.
inline Run run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The samples of a 16-bit mono WAV file with a 44-byte header, as the tools write it.
inline std::vector<int16_t> wav_pcm16(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> pcm(bytes.size() < 44 ? 0 : (bytes.size() - 44) / 2);
    for (size_t k = 0; k < pcm.size(); ++k)
        pcm[k] = static_cast<int16_t>(static_cast<unsigned char>(bytes[44 + 2 * k]) |
                                      static_cast<unsigned char>(bytes[45 + 2 * k]) << 8);
    return pcm;
}

}  // namespace bench_support
