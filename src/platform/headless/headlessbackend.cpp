/*
 * Drives a simulated event loop on a virtual clock m_now, counted in microseconds from
 * kStartMicroseconds. TimerChanged keeps running timers in m_timers, each with a TimerSchedule and
 * a creation order. Advance and MsgBox call RunTimersUntil, which repeatedly picks the earliest
 * due timer, moves the clock to its due time, renders audio up to there, fires it and reschedules
 * it. The audio engine's clock comes from the frames the offline device has rendered, so
 * RenderAudio keeps audio time in step with m_now. Input helpers pass straight to the widgets'
 * User* entry points; the window and control notifications do nothing.
 */
#include "headlessbackend.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

#include "platform/audio/engine.h"
#include "platform/audio/offlinedevice.h"

#include "platform/ui/application.h"
#include "platform/ui/bevelbutton.h"
#include "platform/ui/checkbox.h"
#include "platform/ui/pushbutton.h"
#include "platform/ui/quitsignals.h"
#include "platform/ui/slider.h"
#include "platform/ui/statictext.h"
#include "platform/ui/timer.h"
#include "platform/ui/window.h"
#include "platform/ui/windowregistry.h"

namespace platform::headless {

namespace {
// With kMostFramesPerRender equal to the rate, one Render call covers at most one second of audio.
constexpr int kSampleRate = 48000;
// Rendered in pieces, so a long Advance needs no long buffer.
constexpr std::int64_t kMostFramesPerRender = kSampleRate;
}  // namespace

// The offline device, stamping each play with the virtual time it was asked at.
class HeadlessBackend::RecordingDevice : public audio::OfflineDevice {
public:
    // m_now is held by reference, so each record is stamped with the backend's clock at the moment
    // Observe is called.
    explicit RecordingDevice(const double& now) : OfflineDevice(kSampleRate), m_now(now) {}
    void Observe(const audio::AudioEvent& event) override { records.push_back({m_now, event}); }

    std::vector<AudioRecord> records;

private:
    const double& m_now;
};

// The previous backend and engine are captured before this object installs itself, so the
// destructor can restore them.
HeadlessBackend::HeadlessBackend()
    : m_previous(CurrentBackend()), m_previousEngine(audio::Engine::Current())
{
    // The raw pointer is taken before the unique_ptr moves into the engine, which then owns the
    // device; m_device is valid while m_engine lives.
    auto device = std::make_unique<RecordingDevice>(m_now);
    m_device = device.get();
    // The engine's steady clock is the virtual time of the frame heard, so the stream keeps to
    // it also while a long Advance renders the frames behind the virtual clock.
    m_engine = std::make_unique<audio::Engine>(std::move(device), [this] {
        // Frame 48000 reads as kStartMicroseconds + 1,000,000.
        return kStartMicroseconds + static_cast<double>(m_device->ReadFrame()) * 1e6 / kSampleRate;
    });
    audio::Engine::SetCurrent(m_engine.get());
    SetBackend(this);
}

HeadlessBackend::~HeadlessBackend()
{
    // Windows go first: their note players end their notes on this engine.
    WindowRegistry::Clear();
    // The previous backend and engine are restored inside this body; m_engine itself is destroyed
    // after it, when it is no longer current.
    Application::Reset();
    SetBackend(m_previous);
    audio::Engine::SetCurrent(m_previousEngine);
}

const std::vector<HeadlessBackend::AudioRecord>& HeadlessBackend::AudioEvents() const
{
    return m_device->records;
}

std::int64_t HeadlessBackend::AudioFrames() const { return m_device->ReadFrame(); }

void HeadlessBackend::ClearAudioEvents() { m_device->records.clear(); }

void HeadlessBackend::RenderAudio()
{
    // The frame due at m_now, rounded down: 1.01 ms past the start is 48.48 frames, so 48.
    const auto target = static_cast<std::int64_t>(
        std::floor((m_now - kStartMicroseconds) * kSampleRate / 1'000'000.0));
    // The frame is read again after each render, and nothing renders once the device is at or past
    // target; a 2.5 s gap renders 48000, 48000, then 24000 frames.
    for (auto left = target - m_device->ReadFrame(); left > 0;
         left = target - m_device->ReadFrame())
        m_device->Render(std::min(left, kMostFramesPerRender));
}

void HeadlessBackend::Advance(double ms)
{
    // A signal that asks the program to end reaches it before what falls due later.
    QuitSignals::Dispatch();
    // Time reaches the target even when Quit stops the timers, and never goes back, so a negative
    // ms leaves m_now as it is.
    const double target = m_now + ms * 1000.0;
    RunTimersUntil(target);
    m_now = std::max(m_now, target);
    RenderAudio();
}

void HeadlessBackend::RunTimersUntil(double limitUs)
{
    // Timers a modal box held back wait until the box has closed.
    std::set<Timer*> held;
    // Checked before each firing, so a handler that calls Quit stops every later firing.
    while (!m_quitCode) {
        Timer* next = nullptr;
        double nextDue = 0;
        long long nextOrder = 0;
        // A linear scan per firing finds the earliest due timer not held back; on equal due times
        // the lower order, the older timer, wins.
        for (auto& [timer, scheduled] : m_timers) {
            if (held.count(timer)) continue;
            const double due = scheduled.schedule.NextDue();
            if (due > limitUs) continue;
            if (!next || due < nextDue || (due == nextDue && scheduled.order < nextOrder)) {
                next = timer;
                nextDue = due;
                nextOrder = scheduled.order;
            }
        }
        if (!next) return;
        // The clock moves to the due time before firing, so Microseconds() in the handler reads
        // it; max keeps the clock from going back for an overdue timer.
        m_now = std::max(m_now, nextDue);
        RenderAudio();
        // Keeps the timer alive while Fire runs, in case the handler drops it; a timer no
        // shared_ptr owns gives an empty lock.
        const auto keepAlive = next->weak_from_this().lock();
        const double firedAt = m_now;
        // False means the gate held the timer back: it is skipped for the rest of this call and
        // stays due for a later one.
        if (!next->Fire()) {
            held.insert(next);
            continue;
        }
        m_firings.push_back({next, firedAt});
        // Looked up again because the handler may have stopped the timer, which erases it in
        // TimerChanged; then it is not rescheduled.
        if (auto it = m_timers.find(next); it != m_timers.end())
            it->second.schedule.AfterFiring(firedAt, m_now);
    }
}

void HeadlessBackend::HoldNextMessageBox(double ms, std::function<void()> whileOpen)
{
    m_holdMs = ms;
    m_whileOpen = std::move(whileOpen);
}

bool HeadlessBackend::Click(PushButton& button) { return button.UserClick(); }

bool HeadlessBackend::Click(BevelButton& button) { return button.UserClick(); }

bool HeadlessBackend::Click(CheckBox& box) { return box.UserClick(); }

bool HeadlessBackend::MoveSlider(Slider& slider, int value) { return slider.UserSetValue(value); }

bool HeadlessBackend::Press(StaticText& text, int x, int y) { return text.UserMouseDown(x, y); }

bool HeadlessBackend::Release(StaticText& text, int x, int y) { return text.UserMouseUp(x, y); }

bool HeadlessBackend::ClickText(StaticText& text, int x, int y)
{
    // The release is sent even when the press went unhandled; only the press's result is returned.
    const bool handled = Press(text, x, y);
    Release(text, x, y);
    return handled;
}

bool HeadlessBackend::PressKey(Window& window, const std::string& key)
{
    return window.UserKeyDown(key);
}

bool HeadlessBackend::CloseBox(Window& window) { return window.UserClose(); }

bool HeadlessBackend::Resize(Window& window, int width, int height)
{
    return window.UserResize(width, height);
}

bool HeadlessBackend::ChooseMenuItem(const std::string& itemName)
{
    const auto app = Application::Current();
    return app && app->UserChooseMenuItem(itemName);
}

bool HeadlessBackend::PressShortcut(Window& front, const std::string& key)
{
    const auto app = Application::Current();
    return app && app->UserShortcut(front, key);
}

void HeadlessBackend::WindowCreated(Window&) {}
void HeadlessBackend::WindowOpened(Window&) {}
void HeadlessBackend::WindowShown(Window&) {}
void HeadlessBackend::WindowClosed(Window&) {}
void HeadlessBackend::WindowChanged(Window&, Property) {}
void HeadlessBackend::ControlCreated(Control&) {}
void HeadlessBackend::ControlChanged(Control&, Property) {}
void HeadlessBackend::ControlDestroyed(Control&) {}
void HeadlessBackend::MenuChanged(MenuItem&) {}

// A stopped timer leaves the map. A new one takes its Serial as tie-break order, and only a new
// timer or a restart request resets the countdown from now, so other changes to a running timer
// keep its due time. Period is in ms, the schedule in µs.
void HeadlessBackend::TimerChanged(Timer& timer, bool restartCountdown)
{
    if (!timer.Running()) {
        m_timers.erase(&timer);
        return;
    }
    auto [it, added] = m_timers.try_emplace(&timer);
    if (added) it->second.order = timer.Serial();
    if (added || restartCountdown) it->second.schedule.Restart(m_now, timer.Period() * 1000.0);
}

// The hold is taken and cleared before any timer runs, so a box opened meanwhile closes at once. A
// 200 ms hold runs timers to now + 100,000 µs, calls whileOpen, then runs them to now + 200,000
// µs.
void HeadlessBackend::MsgBox(const std::string& text)
{
    m_messages.push_back(text);
    if (m_holdMs <= 0) return;
    const double end = m_now + m_holdMs * 1000.0;
    const double middle = m_now + m_holdMs * 500.0;
    auto whileOpen = std::move(m_whileOpen);
    m_holdMs = 0;
    m_whileOpen = nullptr;
    // The loop goes on under the box, as a real modal box's does; the gate holds every
    // handler back.
    RunTimersUntil(middle);
    m_now = std::max(m_now, middle);
    if (whileOpen) whileOpen();
    RunTimersUntil(end);
    m_now = std::max(m_now, end);
}

void HeadlessBackend::ShowURL(const std::string& url) { m_urls.push_back(url); }

void HeadlessBackend::ReportException(const std::string& what)
{
    m_exceptions.push_back(what);
    std::cerr << "Unhandled exception in a handler: " << what << '\n';
}

int HeadlessBackend::Run(const std::function<void()>& start)
{
    start();
    return m_quitCode.value_or(0);
}

void HeadlessBackend::Quit(int code)
{
    // Only the first code counts; later calls are ignored.
    if (!m_quitCode) m_quitCode = code;
}

}  // namespace platform::headless
