#pragma once

#include <memory>

class QSocketNotifier;
class QTimer;

namespace platform::qt {

// Brings SIGTERM, SIGHUP and SIGINT to the Qt event loop (QuitSignals): the signals' descriptor
// watched by a QSocketNotifier, and the quit command tried again while a modal box holds it
// back. Make it after the backend, on the event loop's thread.
class QuitSignalNotifier {
public:
    QuitSignalNotifier();
    ~QuitSignalNotifier();
    QuitSignalNotifier(const QuitSignalNotifier&) = delete;
    QuitSignalNotifier& operator=(const QuitSignalNotifier&) = delete;

private:
    void Dispatch();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_retry;
};

}  // namespace platform::qt
