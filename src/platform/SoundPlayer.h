#pragma once
// Wave-file playback for the SOUND step: one sound at a time per program.
// A play request while a sound is playing is refused (the device is busy).

#include <string>

namespace zk {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the file and returns at once; false when the file cannot
    // be read, the device cannot be opened or a sound is playing already.
    virtual bool playAsync(const std::string& path, std::string& error) = 0;
    // Plays the file and returns when it has finished (or was stopped); the
    // same refusals as playAsync.
    virtual bool playSync(const std::string& path, std::string& error) = 0;
    // Stops the sound that is playing; true also when nothing plays.
    virtual bool stop() = 0;
};

} // namespace zk
