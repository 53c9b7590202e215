#include "quitsignalnotifier.h"

#include <QSocketNotifier>
#include <QTimer>

#include "platform/ui/quitsignals.h"

namespace platform::qt {

namespace {
// How often a held-back quit command is given again while a message box is open.
constexpr int kRetryMs = 100;
}  // namespace

QuitSignalNotifier::QuitSignalNotifier()
{
    QuitSignals::Install();
    m_retry = std::make_unique<QTimer>();
    m_retry->setInterval(kRetryMs);
    QObject::connect(m_retry.get(), &QTimer::timeout, m_retry.get(), [this] { Dispatch(); });
    if (QuitSignals::NotifyFd() < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(QuitSignals::NotifyFd(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { Dispatch(); });
}

QuitSignalNotifier::~QuitSignalNotifier() = default;

void QuitSignalNotifier::Dispatch()
{
    if (QuitSignals::Dispatch())
        m_retry->start();
    else
        m_retry->stop();
}

}  // namespace platform::qt
