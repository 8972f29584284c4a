// The PulseAudio player against a sound server of the test's own whose only
// sink is a null sink: what reaches the sink is recorded from its monitor.
#include "platform/linux/sound/PulseSoundPlayer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRate = 44100;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zk-sound-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::create_directories(folder_ + "/runtime");
        fs::permissions(folder_ + "/runtime", fs::perms::owner_all);
        const std::string socket = folder_ + "/runtime/native";
        server_ = fork();
        if (server_ == 0) {
            setenv("HOME", folder_.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
            const std::string native =
                "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
            std::freopen("/dev/null", "w", stderr);
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--disable-shm=yes", "-L", native.c_str(), "-L",
                   "module-null-sink sink_name=zknull", nullptr);
            _exit(127);
        }
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        for (int i = 0; i < 400 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(fs::exists(socket)) << "pulseaudio did not start";
    }
    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    // A mono tone of the given length.
    std::string writeTone(const std::string& name, double seconds) {
        const std::string path = folder_ + "/" + name;
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<short> samples(static_cast<std::size_t>(seconds * kRate));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * double(i) / kRate));
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
        return path;
    }

    // The loudest sample that reaches the null sink within the duration.
    static int loudestOnSink(std::chrono::milliseconds duration) {
        pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
        int error = 0;
        pa_simple* recorder = pa_simple_new(nullptr, "zk-test", PA_STREAM_RECORD, "zknull.monitor",
                                            "monitor", &spec, nullptr, nullptr, &error);
        if (!recorder)
            return -1;
        std::vector<short> chunk(kRate / 20);
        int loudest = 0;
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            if (pa_simple_read(recorder, chunk.data(), chunk.size() * sizeof(short), &error) < 0)
                break;
            for (short s : chunk)
                loudest = std::max(loudest, std::abs(int(s)));
        }
        pa_simple_free(recorder);
        return loudest;
    }

    std::string folder_;
    pid_t server_ = -1;
};

TEST_F(SoundTest, APlayedFileReachesTheSinkAndSyncPlayWaitsForItsEnd) {
    const std::string tone = writeTone("tone.wav", 0.6);
    auto loudest = std::async(std::launch::async, [] { return loudestOnSink(1500ms); });
    std::this_thread::sleep_for(200ms); // the recorder is listening
    PulseSoundPlayer player;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.playSync(tone, error)) << error;
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(player.playing());
    EXPECT_GT(loudest.get(), 3000);
}

TEST_F(SoundTest, APlayWhileASoundPlaysIsRefusedUntilItIsStopped) {
    const std::string longTone = writeTone("long.wav", 10);
    const std::string shortTone = writeTone("short.wav", 0.1);
    PulseSoundPlayer player;
    std::string error;
    ASSERT_TRUE(player.playAsync(longTone, error)) << error;
    EXPECT_TRUE(player.playing());
    EXPECT_FALSE(player.playAsync(shortTone, error));
    EXPECT_EQ(error, "the sound device is busy");
    EXPECT_FALSE(player.playSync(shortTone, error));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(player.stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.playSync(shortTone, error)) << error;
    EXPECT_TRUE(player.stop()); // nothing plays: still a success
}

TEST_F(SoundTest, AFileThatIsNoSoundIsRefused) {
    PulseSoundPlayer player;
    std::string error;
    EXPECT_FALSE(player.playAsync(folder_ + "/missing.wav", error));
    EXPECT_NE(error.find("cannot read the sound file"), std::string::npos) << error;
}

TEST_F(SoundTest, WithoutASoundServerThePlayFailsCleanly) {
    const std::string tone = writeTone("tone.wav", 0.1);
    setenv("PULSE_SERVER", ("unix:" + folder_ + "/nobody-here").c_str(), 1);
    PulseSoundPlayer player;
    std::string error;
    EXPECT_FALSE(player.playSync(tone, error));
    EXPECT_NE(error.find("the sound device cannot be opened"), std::string::npos) << error;
    EXPECT_FALSE(player.playing());
}

} // namespace
} // namespace zk
