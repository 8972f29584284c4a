#pragma once
// The SoundPlayer port on PulseAudio: one playback stream at a time, fed by
// a thread of its own from a file that libsndfile decodes.

#include "platform/SoundPlayer.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zk {

class PulseSoundPlayer final : public SoundPlayer {
public:
    // applicationName is shown by the sound server's mixers.
    explicit PulseSoundPlayer(std::string applicationName = "Zentrik");
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    bool playAsync(const std::string& path, std::string& error) override;
    bool playSync(const std::string& path, std::string& error) override;
    bool stop() override;

    bool playing() const;

private:
    bool begin(const std::string& path, std::string& error);
    void waitUntilDone(std::unique_lock<std::mutex>& lock);

    std::string applicationName_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool playing_ = false;
    bool stopRequested_ = false;
    std::thread worker_;
};

} // namespace zk
