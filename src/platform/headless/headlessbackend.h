#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/iaudiodevice.h"
#include "platform/ui/backend.h"
#include "platform/ui/timerschedule.h"

namespace platform {
class BevelButton;
class CheckBox;
class PushButton;
class Slider;
class StaticText;
}  // namespace platform

namespace platform::audio {
class Engine;
class OfflineDevice;
}  // namespace platform::audio

namespace platform::headless {

// A backend without widgets for tests: a simulated event loop on a virtual clock. Timers fire
// only inside Advance, each at its exact due time (Microseconds() inside a handler reads that
// time); message boxes, opened URLs, exceptions and the quit code are recorded. Constructing
// one installs it as the current backend; destroying it restores the previous one, closes
// nothing and clears the window registry and the application. An offline audio engine is
// installed as the current one, rendered in step with virtual time, and every Sound play and
// note is recorded with its virtual time. One thread, no sleeping.
class HeadlessBackend : public Backend {
public:
    // Virtual time starts here, not at 0, so code that treats 0 as "never" is tested honestly.
    static constexpr double kStartMicroseconds = 1'000'000'000.0;

    HeadlessBackend();
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // Moves virtual time forward by ms, firing every timer that falls due on the way, in
    // time order (ties in the order the timers were created). After Quit, time moves but
    // nothing fires. A quit signal that came (QuitSignals) is handled first.
    void Advance(double ms);
    double Now() const { return m_now; }

    // Recorded output.
    const std::vector<std::string>& MessageBoxes() const { return m_messages; }
    const std::vector<std::string>& URLs() const { return m_urls; }
    const std::vector<std::string>& Exceptions() const { return m_exceptions; }
    std::optional<int> QuitCode() const { return m_quitCode; }
    // Virtual time of every firing of every timer, for tests of the schedule.
    struct Firing {
        const Timer* timer;
        double timeUs;
    };
    const std::vector<Firing>& Firings() const { return m_firings; }

    // Every Sound play and NotePlayer note, with the virtual time it was asked at.
    struct AudioRecord {
        double timeUs;
        audio::AudioEvent event;
    };
    const std::vector<AudioRecord>& AudioEvents() const;
    void ClearAudioEvents();
    audio::Engine& AudioEngine() { return *m_engine; }
    // Frames the offline server has read so far: virtual time, whether a stream runs or not.
    std::int64_t AudioFrames() const;

    // The next message box stays open for ms of virtual time, as if the user took that long;
    // whileOpen runs when the box is half way through (a test may try to click meanwhile).
    // Timers that fall due meanwhile are held back by the gate and fire once afterwards.
    void HoldNextMessageBox(double ms, std::function<void()> whileOpen = {});

    // Input, as the user gives it. Each returns whether it reached the system's code.
    bool Click(PushButton& button);
    bool Click(BevelButton& button);
    bool Click(CheckBox& box);
    bool MoveSlider(Slider& slider, int value);
    bool Press(StaticText& text, int x = 0, int y = 0);
    bool Release(StaticText& text, int x = 0, int y = 0);
    // Press then release.
    bool ClickText(StaticText& text, int x = 0, int y = 0);
    bool PressKey(Window& window, const std::string& key);
    bool CloseBox(Window& window);
    bool Resize(Window& window, int width, int height);
    bool ChooseMenuItem(const std::string& itemName);
    // Ctrl+key in the window in front.
    bool PressShortcut(Window& front, const std::string& key);

    // Backend.
    void WindowCreated(Window& window) override;
    void WindowOpened(Window& window) override;
    void WindowShown(Window& window) override;
    void WindowClosed(Window& window) override;
    void WindowChanged(Window& window, Property property) override;
    void ControlCreated(Control& control) override;
    void ControlChanged(Control& control, Property property) override;
    void ControlDestroyed(Control& control) override;
    void TimerChanged(Timer& timer, bool restartCountdown) override;
    void MenuChanged(MenuItem& item) override;
    double Microseconds() override { return m_now; }
    void MsgBox(const std::string& text) override;
    void ShowURL(const std::string& url) override;
    void ReportException(const std::string& what) override;
    // Calls start and returns at once: the loop goes on virtually, driven by Advance and the
    // input helpers. Returns 0, or the code of a Quit during start.
    int Run(const std::function<void()>& start) override;
    void Quit(int code) override;

private:
    struct Scheduled {
        TimerSchedule schedule;
        long long order;  // creation order, for ties
    };
    // Fires, in time order, every timer due up to limitUs (those a modal box holds back
    // stay due).
    void RunTimersUntil(double limitUs);
    // Renders the audio stream up to the current virtual time.
    void RenderAudio();

    class RecordingDevice;

    Backend* m_previous;
    audio::Engine* m_previousEngine;
    RecordingDevice* m_device;  // owned by m_engine
    std::unique_ptr<audio::Engine> m_engine;
    double m_now = kStartMicroseconds;
    std::map<Timer*, Scheduled> m_timers;
    long long m_nextOrder = 0;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_urls;
    std::vector<std::string> m_exceptions;
    std::vector<Firing> m_firings;
    std::optional<int> m_quitCode;
    double m_holdMs = 0;
    std::function<void()> m_whileOpen;
};

}  // namespace platform::headless
