/*
 * Plays one sound file at a time through PulseAudio, decoding it with libsndfile into 16-bit
 * samples. begin opens the file and the stream on the calling thread, then starts a worker thread
 * that writes the sound in short chunks. playing_, stopRequested_ and the done_ condition, all
 * guarded by mutex_, link the worker with playing, stop and the waits. playAsync returns once the
 * worker is started, while playSync and stop block until the worker has cleared playing_.
 */
#include "platform/linux/sound/PulseSoundPlayer.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <sndfile.h>
#include <vector>

namespace zk {
namespace {

// Each write carries about this much sound, so a stop request is noticed within roughly one chunk.
constexpr int kChunkMilliseconds = 50;

struct OpenSound {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    pa_simple* stream = nullptr;

    // The null checks and resets make a second close do nothing.
    void close() {
        if (stream)
            pa_simple_free(stream);
        if (file)
            sf_close(file);
        stream = nullptr;
        file = nullptr;
    }
};

bool openSound(const std::string& path, const std::string& applicationName, OpenSound& sound,
               std::string& error) {
    sound.file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!sound.file) {
        error = std::string("cannot read the sound file: ") + sf_strerror(nullptr);
        return false;
    }
    // The range check keeps the channel count within the uint8_t it is cast to below.
    if (sound.info.channels < 1 || sound.info.channels > 32 || sound.info.samplerate <= 0) {
        error = "the sound file has no playable samples";
        sound.close();
        return false;
    }
    pa_sample_spec spec{};
    // sf_readf_short converts any file format to 16-bit samples, which matches this stream format.
    spec.format = PA_SAMPLE_S16LE;
    spec.channels = static_cast<std::uint8_t>(sound.info.channels);
    spec.rate = static_cast<std::uint32_t>(sound.info.samplerate);
    int code = 0;
    sound.stream = pa_simple_new(nullptr, applicationName.c_str(), PA_STREAM_PLAYBACK, nullptr,
                                 "SOUND step", &spec, nullptr, nullptr, &code);
    if (!sound.stream) {
        error = std::string("the sound device cannot be opened: ") + pa_strerror(code);
        sound.close();
        return false;
    }
    return true;
}

} // namespace

PulseSoundPlayer::PulseSoundPlayer(std::string applicationName)
    : applicationName_(std::move(applicationName)) {}

PulseSoundPlayer::~PulseSoundPlayer() {
    stop();
    // stop waits for playing_ to clear but does not join, so the destructor joins the worker
    // itself.
    if (worker_.joinable())
        worker_.join();
}

bool PulseSoundPlayer::playing() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

// Opens file and device on the caller's thread, so that their failures are
// the caller's answer, then hands the stream to the worker.
bool PulseSoundPlayer::begin(const std::string& path, std::string& error) {
    std::unique_lock lock(mutex_);
    if (playing_) {
        error = "the sound device is busy";
        return false;
    }
    // Joining while holding mutex_ cannot stall. playing_ becomes false only inside the worker's
    // final lock, and releasing that lock is the worker's last step.
    if (worker_.joinable())
        worker_.join(); // the last sound has ended; its thread is finishing
    OpenSound sound;
    if (!openSound(path, applicationName_, sound, error))
        return false;
    playing_ = true;
    stopRequested_ = false;
    // The lambda takes its own copy of sound, which owns the file and stream from here on; the
    // local copy is never closed.
    worker_ = std::thread([this, sound]() mutable {
        const sf_count_t frames =
            static_cast<sf_count_t>(sound.info.samplerate) * kChunkMilliseconds / 1000 + 1;
        std::vector<short> buffer(static_cast<std::size_t>(frames * sound.info.channels));
        bool stopped = false;
        for (;;) {
            {
                std::lock_guard guard(mutex_);
                stopped = stopRequested_;
            }
            if (stopped)
                break;
            const sf_count_t read = sf_readf_short(sound.file, buffer.data(), frames);
            // Zero frames means the file has ended. A negative count, like a failed write below,
            // also ends playback through the drain path.
            if (read <= 0)
                break;
            const auto bytes = static_cast<std::size_t>(read * sound.info.channels) * sizeof(short);
            if (pa_simple_write(sound.stream, buffer.data(), bytes, nullptr) < 0)
                break;
        }
        // A stop discards queued audio at once; a natural end waits until everything written has
        // been played.
        if (stopped)
            pa_simple_flush(sound.stream, nullptr);
        else
            pa_simple_drain(sound.stream, nullptr);
        sound.close();
        std::lock_guard guard(mutex_);
        playing_ = false;
        done_.notify_all();
    });
    return true;
}

void PulseSoundPlayer::waitUntilDone(std::unique_lock<std::mutex>& lock) {
    done_.wait(lock, [this] { return !playing_; });
}

bool PulseSoundPlayer::playAsync(const std::string& path, std::string& error) {
    return begin(path, error);
}

bool PulseSoundPlayer::playSync(const std::string& path, std::string& error) {
    if (!begin(path, error))
        return false;
    // If the sound has already ended, the wait returns at once because playing_ is false; a stop
    // from another thread also ends the wait.
    std::unique_lock lock(mutex_);
    waitUntilDone(lock);
    return true;
}

bool PulseSoundPlayer::stop() {
    std::unique_lock lock(mutex_);
    if (!playing_)
        return true;
    // The worker sees the flag before its next chunk. Waiting on done_ releases the mutex so that
    // the worker can clear playing_.
    stopRequested_ = true;
    waitUntilDone(lock);
    return true;
}

} // namespace zk
