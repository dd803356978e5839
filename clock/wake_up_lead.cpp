/*
 * Keeps recent latenesses in a ring and rescans them at each record(), so ns() merely reads the
 * result.
 */
#include "clock/wake_up_lead.h"

#include <algorithm>

namespace clocks {

void WakeUpLead::record(std::int64_t latenessNs)
{
    samples_[static_cast<std::size_t>(next_)] = std::clamp<std::int64_t>(latenessNs, 0, maxNs_);
    next_ = (next_ + 1) % kSamples;
    // Until the ring is full, its unwritten zeros stay out of the minimum.
    count_ = std::min(count_ + 1, kSamples);
    const auto recent = samples_.begin() + count_;
    lead_ = of_ == Of::LeastLateness ? *std::min_element(samples_.begin(), recent)
                                     : *std::max_element(samples_.begin(), recent);
}

}  // namespace clocks
