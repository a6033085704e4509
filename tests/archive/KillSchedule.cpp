#include "KillSchedule.h"

#include <algorithm>
#include <numeric>

namespace {

// What the rounds of one test may take together, beside its measured cycle, within the five minutes a
// test has: enough for a few rounds on a disk whose every flush takes a second.
constexpr std::chrono::microseconds roundsTime = std::chrono::seconds(120);
// The child's first moments: its start, before any run begins.
constexpr std::chrono::microseconds startTime = std::chrono::milliseconds(1);

} // namespace

KillSchedule::KillSchedule(std::chrono::microseconds cycle, double roundCycles, int fewest, int most)
    : m_cycle(std::max(cycle, std::chrono::microseconds(1)))
    , m_fewest(fewest)
{
    const double roundTime = roundCycles * double(m_cycle.count());
    const int fitting = int(std::min(double(most), double(roundsTime.count()) / roundTime));
    m_shares.resize(std::size_t(std::clamp(fitting, fewest, most)));
    std::iota(m_shares.begin(), m_shares.end(), 0);
    std::shuffle(m_shares.begin(), m_shares.end(), m_random);
    m_elapsed.start();
}

std::optional<std::chrono::microseconds> KillSchedule::next()
{
    if (m_round == m_shares.size())
        return std::nullopt;
    if (int(m_round) >= m_fewest && std::chrono::nanoseconds(m_elapsed.nsecsElapsed()) > roundsTime)
        return std::nullopt;
    std::uniform_real_distribution<double> withinShare(0.0, 1.0);
    const double share = (m_shares[m_round++] + withinShare(m_random)) / double(m_shares.size());
    return startTime + std::chrono::microseconds(qint64(share * double(m_cycle.count())));
}
