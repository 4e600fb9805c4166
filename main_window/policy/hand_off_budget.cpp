/*
 * A token bucket that starts full and refills only when take() is called.
 */
#include "main_window/policy/hand_off_budget.h"

#include <algorithm>

namespace tessik::main_window {

HandOffBudget::HandOffBudget(Clock clock) : m_clock(std::move(clock)), m_filled(m_clock()) {}

bool HandOffBudget::take() {
    const auto now = m_clock();
    // A clock that went back adds nothing.
    if (now > m_filled) {
        const std::chrono::duration<double> passed = now - m_filled;
        // With 0.5 left, 0.25 s adds 0.75 and makes 1.25; a long pause stops at burst.
        m_left = std::min(burst, m_left + passed.count() * per_second);
        m_filled = now;
    }
    if (m_left < 1) return false;
    m_left -= 1;
    return true;
}

}  // namespace tessik::main_window
