#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

namespace platform::qt {

// How long ago the user's input being handled happened, from the time stamp the window system
// gave its event: under load the loop may get round to a key some milliseconds after it was
// pressed, and a countdown it starts is to count from the press. Watches every input event of
// the application; what it noted holds until the loop next waits, so nothing else the loop
// does afterwards is taken for that input. Event loop thread only.
class InputClock : public QObject {
public:
    explicit InputClock(QObject* parent = nullptr);

    // Microseconds since the newest input event of this pass of the loop happened, on the
    // monotonic clock; none when there was no stamped one. May be negative or large for a
    // stamp from another clock: the caller decides what it trusts.
    std::optional<double> AgeUs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::uint32_t> m_stampMs;
};

}  // namespace platform::qt
