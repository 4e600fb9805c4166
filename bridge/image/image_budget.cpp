/*
 * Charges picture bytes to a shared atomic counter without a lock. The bytes are reserved first,
 * and the returned pointer's deleter gives them back. That deleter shares the counter, so a
 * picture may outlive the budget object.
 */
#include "bridge/image/image_budget.h"

#include <algorithm>
#include <string>

namespace tessik::bridge {

namespace {

std::string size_text(std::size_t bytes) {
    constexpr std::size_t mebibyte = 1024 * 1024;
    if (bytes % mebibyte == 0 && bytes > 0) return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

Expected<std::shared_ptr<shell::RgbaImage>> ImageBudget::hold(shell::RgbaImage image) {
    image.rgba.shrink_to_fit();
    const std::size_t bytes = image.rgba.size();
    std::size_t used = m_counter->used.load();
    // A failed exchange reloads used, so each retry checks the limit against the current count.
    do {
        // Subtracting avoids an overflow in used + bytes. With a maximum of 100 and 70 used, 30
        // bytes pass and 31 fail.
        if (bytes > m_counter->max - std::min(used, m_counter->max)) {
            return fail("the pictures the page holds would pass their limit of " + size_text(m_counter->max) +
                        "; close images or menus it no longer needs");
        }
    } while (!m_counter->used.compare_exchange_weak(used, used + bytes));
    return std::shared_ptr<shell::RgbaImage>(new shell::RgbaImage(std::move(image)),
                                             [counter = m_counter, bytes](shell::RgbaImage* held) {
                                                 counter->used -= bytes;
                                                 delete held;
                                             });
}

}  // namespace tessik::bridge
