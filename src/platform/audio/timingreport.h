#pragma once

#include <cstdint>
#include <limits>
#include <ostream>

namespace platform::audio {

// What the beat's timing came to in a run, for the benchmark: from each wake-up to its click
// being heard, and from the click to the display showing it. GUI thread.
class TimingReport {
 public:
  // A handler on the frame clock woke this long before its click is heard.
  void AddWakeUp(double leadUs) { m_lead.Add(leadUs); }
  // A handler's display changes reached the screen this long after its click (negative: before).
  void AddShown(double afterClickUs);

  void Print(std::ostream& out, double wakeLeadUs, double heardAfterUs, std::int64_t latePlays,
             std::int64_t underruns) const;

 private:
  struct Figures {
    std::int64_t count = 0;
    double sum = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void Add(double us);
  };
  Figures m_lead;
  Figures m_shown;
  std::int64_t m_outOfStep = 0;
};

}  // namespace platform::audio
