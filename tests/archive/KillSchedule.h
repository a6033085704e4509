#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <optional>
#include <random>
#include <vector>

// When a killed child's loop of archive runs is cut: one moment at random within each even share of one
// measured cycle of its work, the shares taken in a shuffled order, so any number of rounds covers every
// phase of a run alike. The cycle is timed on the disk, so the rounds are
// as many as fit a fixed time, never fewer than `fewest` nor more than `most`: a slow disk cuts fewer
// runs, over the same phases, and the test fits its limit.
class KillSchedule
{
public:
    // `roundCycles`: what one round costs, in cycles, its wait for the kill included.
    KillSchedule(std::chrono::microseconds cycle, double roundCycles, int fewest, int most);

    int rounds() const { return int(m_shares.size()); }
    // How long after the child's start the next round's kill comes; none once the rounds are done, or
    // the time is spent and `fewest` rounds were run.
    std::optional<std::chrono::microseconds> next();

private:
    std::chrono::microseconds m_cycle;
    int m_fewest;
    std::vector<int> m_shares;
    std::size_t m_round = 0;
    std::mt19937 m_random {20240305};
    QElapsedTimer m_elapsed;
};
