// The memory-block rule: when an allocation fails, compact the heap once and
// try again before giving up.
#pragma once

namespace quarls {

template <class Attempt, class Compact>
bool RetryOnceAfterCompact(Attempt attempt, Compact compact) {
    if (attempt()) return true;
    compact();
    return attempt();
}

}  // namespace quarls
