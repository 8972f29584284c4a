// 100 MB up and down over loopback against one pyftpdlib server, our FTP
// client side by side with the curl command, so the figures compare directly.
// A ratio of 1.0 means as fast as curl; the goal is at least 0.9.

#include "LoopbackServer.h"
#include "platform/linux/net/CurlNetClients.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zk::test::LoopbackServer;
using zk::test::TempDir;

// Used by the server and by both clients.
constexpr const char* user = "bench";
constexpr const char* password = "bench";
// 100 MiB: 100 × 1,048,576 = 104,857,600 bytes.
constexpr size_t fileSize = 100u << 20;

// Builds the server root, the 100 MiB source file and a copy of it on the server for downloads,
// then starts the server over that root.
struct Setup {
    TempDir dir;
    std::filesystem::path root = dir / "root";
    std::filesystem::path source = dir / "source.bin";
    std::unique_ptr<LoopbackServer> server;

    Setup() {
        std::filesystem::create_directory(root);
        // One 1 MiB block with a varying byte pattern, written 100 times.
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7919 >> 3);
        FILE* out = std::fopen(source.c_str(), "wb");
        for (size_t written = 0; written < fileSize; written += block.size())
            std::fwrite(block.data(), 1, block.size(), out);
        std::fclose(out);
        std::filesystem::copy_file(source, root / "remote.bin");
        server = std::make_unique<LoopbackServer>(
            "ftp_server.py", std::vector<std::string>{"--root", root.string(), "--user", user,
                                                      "--password", password});
    }

    std::string url(const std::string& name) const {
        return "ftp://" + server->address() + "/" + name;
    }
};

// Built on first use, shared by both benchmarks, destroyed at exit.
Setup& setup() {
    static Setup instance;
    return instance;
}

// Prepends the curl binary, -s -S (quiet, but errors still shown) and the credentials. execv needs
// the full path. Death by a signal or a non-zero exit status throws.
void runCurl(std::vector<std::string> args) {
    args.insert(args.begin(),
                {"/usr/bin/curl", "-s", "-S", "-u", std::string(user) + ":" + password});
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("curl failed");
}

// Each call makes a new FTP client from one shared factory, so every transfer is its own session.
std::unique_ptr<zk::FtpClient> client() {
    static zk::CurlNetClients clients;
    auto ftp = clients.newFtpClient();
    ftp->User = user;
    ftp->Password = password;
    ftp->RemoteHost = setup().server->address();
    return ftp;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Takes a copy to sort. For 12 runs it picks element 6, the upper middle.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The shortest time is the best run.
double best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Each iteration runs both clients, in alternating order, so that the load of
// a shared machine falls on both alike. The counters give each client's best
// throughput and curl's time over ours, for the best and the median runs.
// Every transfer is a whole session (connect, log on, transfer, quit), as a
// one-shot step does it.
void compare(benchmark::State& state, const std::function<void()>& ours,
             const std::function<void()>& theirs) {
    std::vector<double> zentrik, curl;
    bool oursFirst = true;
    for (auto _ : state) {
        auto timed = [](const std::function<void()>& run) {
            const auto start = Clock::now();
            run();
            return seconds(Clock::now() - start);
        };
        // Swapping the order each iteration gives each client the first slot in half of the 12
        // runs.
        if (oursFirst) {
            zentrik.push_back(timed(ours));
            curl.push_back(timed(theirs));
        } else {
            curl.push_back(timed(theirs));
            zentrik.push_back(timed(ours));
        }
        oursFirst = !oursFirst;
        // Only our time is reported as the iteration time; curl's appears through the ratios.
        state.SetIterationTime(zentrik.back());
    }
    const double megabytes = static_cast<double>(fileSize) / (1 << 20);
    state.counters["zentrik_MiB/s"] = megabytes / best(zentrik);
    state.counters["curl_MiB/s"] = megabytes / best(curl);
    // Curl's time over ours: curl at 1.0 s and ours at 1.1 s give about 0.91.
    state.counters["ratio_best"] = best(curl) / best(zentrik);
    state.counters["ratio_median"] = median(curl) / median(zentrik);
}

void BM_Upload100MB(benchmark::State& state) {
    auto& s = setup();
    compare(
        state,
        [&] {
            auto ftp = client();
            ftp->LocalFile = s.source.string();
            ftp->RemoteFile = "up-zk.bin";
            if (!ftp->upload())
                throw std::runtime_error(ftp->lastError().text);
        },
        [&] {
            // -T uploads the local file to the URL.
            runCurl({"-T", s.source.string(), s.url("up-curl.bin")});
        });
}

void BM_Download100MB(benchmark::State& state) {
    auto& s = setup();
    compare(
        state,
        [&] {
            auto ftp = client();
            ftp->RemoteFile = "remote.bin";
            ftp->LocalFile = (s.dir / "down-zk.bin").string();
            if (!ftp->download())
                throw std::runtime_error(ftp->lastError().text);
        },
        [&] {
            // -o writes the download to the given file.
            runCurl({"-o", (s.dir / "down-curl.bin").string(), s.url("remote.bin")});
        });
}

BENCHMARK(BM_Upload100MB)->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download100MB)->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
