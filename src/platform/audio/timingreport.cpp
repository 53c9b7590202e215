#include "platform/audio/timingreport.h"

#include <algorithm>
#include <iomanip>

namespace platform::audio {

namespace {
// What counts as the display being in step with its click.
constexpr double kInStepUs = 30'000;
}  // namespace

void TimingReport::Figures::Add(double us) {
  ++count;
  sum += us;
  min = std::min(min, us);
  max = std::max(max, us);
}

void TimingReport::AddShown(double afterClickUs) {
  m_shown.Add(afterClickUs);
  if (afterClickUs > kInStepUs || afterClickUs < -kInStepUs) ++m_outOfStep;
}

void TimingReport::Print(std::ostream& out, double wakeLeadUs, double heardAfterUs,
                         std::int64_t latePlays, std::int64_t underruns) const {
  out << std::fixed << std::setprecision(1);
  out << "brevola timing: lead from wake-up to heard click " << (wakeLeadUs + heardAfterUs) / 1000
      << " ms (" << wakeLeadUs / 1000 << " before the buffer, " << heardAfterUs / 1000
      << " queued)";
  if (m_lead.count > 0)
    out << "; measured " << m_lead.min / 1000 << " to " << m_lead.max / 1000 << " ms over "
        << m_lead.count << " wake-ups";
  out << "\n";
  out << "brevola timing: " << latePlays << " late plays, " << underruns << " underruns\n";
  if (m_shown.count > 0)
    out << "brevola timing: display after its click " << m_shown.sum / m_shown.count / 1000
        << " ms on average, " << m_shown.min / 1000 << " to " << m_shown.max / 1000
        << " ms over " << m_shown.count << " beats, " << m_outOfStep
        << " later or earlier than " << kInStepUs / 1000 << " ms\n";
}

}  // namespace platform::audio
