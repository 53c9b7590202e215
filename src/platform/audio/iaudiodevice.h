#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

class Engine;

// What was asked of the engine, as a device may want to record it (the offline device does).
struct AudioEvent {
    enum class Kind { Sound, Note };
    Kind kind = Kind::Sound;
    std::int64_t frame = 0;  // frame the play is placed at (a note: the first it may start at)
    std::string name;        // the sound's file name; empty for a note
    int volume = 0;          // the sound's volume, 0..100
    int note = 0;            // MIDI note number
    int velocity = 0;        // 0 ends the note
    int instrument = 0;      // General MIDI program counted from 1
};

// Where a running stream stands when the device serves the engine, in the device's own frames
// of the stream (the engine places them on its frame count).
struct StreamPosition {
    std::int64_t heard = 0;      // the frame heard now
    std::int64_t committed = 0;  // the first frame the server has not taken yet: writable
    std::int64_t written = 0;    // the end of what the server holds of this stream
    std::uint64_t stream = 0;    // which stream: each new one has a new number
    double steadyUs = 0;         // when the position was taken
    bool timed = true;           // false until the server has said where it plays
    // Which of the server's reports on where it plays the position is reckoned from: positions
    // between two reports share its number.
    std::uint64_t report = 0;
};

// An output stream into a server buffer that the engine writes ahead of the server's read
// position, at absolute frames, and may write again where the server has not read yet. The
// device calls Engine::Service on its own thread (the offline device: inside Wake and Render, on
// the test's thread), never two at once; Write, OpenStream and CloseStream are called only from
// inside Service. Threads: see engine.h.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;

    virtual int SampleRate() const = 0;
    virtual std::string Name() const = 0;
    // False for a device that plays nothing (the null device): timers keep to the steady clock.
    virtual bool Plays() const { return true; }

    // Begins serving engine. False when the device cannot play.
    virtual bool Start(Engine& engine) = 0;
    // After it returns, Engine::Service is never called again.
    virtual void Stop() = 0;
    // Engine's thread: commands are queued; serve the engine soon. Never waits for the server.
    virtual void Wake() = 0;

    // Inside Service: whether a stream runs (or is starting, or stands still), and asking for one
    // or for none. OpenStream is false when none can start now (no server, no output): the
    // device serves the engine again once one may.
    virtual bool StreamOpen() const = 0;
    virtual bool OpenStream() = 0;
    virtual void CloseStream() = 0;
    // Inside Service: interleaved stereo samples of `frames` frames from the stream's `frame` on.
    virtual void Write(std::int64_t frame, const float* samples, std::int64_t frames) = 0;

    // Any thread: times the server ran out of written frames, the stream's start not counted.
    virtual std::int64_t Underruns() const { return 0; }

    // Sees every Play and PlayNote on the thread that issues it.
    virtual void Observe(const AudioEvent& event) { (void)event; }
};

// The system's output: the PulseAudio protocol (PulseAudio, or PipeWire's server for it),
// found again whenever the server goes and comes back; nullptr only when none can be set up.
std::unique_ptr<IAudioDevice> OpenOutputDevice();

}  // namespace platform::audio
