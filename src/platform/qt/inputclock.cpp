#include "inputclock.h"

#include <QAbstractEventDispatcher>
#include <QInputEvent>
#include <chrono>

namespace platform::qt {

InputClock::InputClock(QObject* parent) : QObject(parent)
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { m_stampMs.reset(); });
}

bool InputClock::eventFilter(QObject* /*watched*/, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // 0: made by the program itself, not by the window system.
        if (const auto stamp = static_cast<QInputEvent*>(event)->timestamp())
            m_stampMs = static_cast<std::uint32_t>(stamp);
        break;
    default:
        break;
    }
    return false;
}

std::optional<double> InputClock::AgeUs() const
{
    if (!m_stampMs) return std::nullopt;
    // X stamps events in whole milliseconds of the monotonic clock, in 32 bits that wrap every
    // 49 days: the difference is taken in 32 bits. A millisecond is well inside what the ear
    // tells apart between a press and its beat.
    using namespace std::chrono;
    const auto now = duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    const auto nowMs = static_cast<std::uint64_t>(now);
    const auto ageMs = static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs) - *m_stampMs);
    return (static_cast<double>(ageMs) + (now - static_cast<double>(nowMs))) * 1000.0;
}

}  // namespace platform::qt
