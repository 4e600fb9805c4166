#pragma once

#include <chrono>
#include <functional>

namespace tessik::main_window {

// How many links may go to the system in a while, whoever asks: a few at
// once, then a few a second. Even a page the user clicks on must not be
// able to fill the desktop with windows.
class HandOffBudget {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr double burst = 3;
    static constexpr double per_second = 3;

    explicit HandOffBudget(Clock clock = std::chrono::steady_clock::now);

    // true, and one less left, when one more may go now.
    bool take();

private:
    Clock m_clock;
    double m_left = burst;
    std::chrono::steady_clock::time_point m_filled;
};

}  // namespace tessik::main_window
