#pragma once

// How many bytes of pictures a page may hold at once, its images and its
// menu icons together. A picture is counted while anything still holds it,
// and given back when the last holder lets it go. Any thread.

#include <atomic>
#include <cstddef>
#include <memory>

#include "base/expected.h"
#include "shell/image.h"

namespace tessik::bridge {

// As much as the largest picture the decoder accepts: far more than any
// icon or menu needs.
inline constexpr std::size_t default_image_budget = 256u * 1024 * 1024;

class ImageBudget {
public:
    explicit ImageBudget(std::size_t max_bytes = default_image_budget)
        : m_counter(std::make_shared<Counter>(max_bytes)) {}

    // The picture, counted until its last holder lets it go; refused, with
    // nothing counted, when it would pass the budget.
    Expected<std::shared_ptr<shell::RgbaImage>> hold(shell::RgbaImage image);

    std::size_t used() const { return m_counter->used.load(); }

private:
    struct Counter {
        explicit Counter(std::size_t max) : max(max) {}
        std::atomic<std::size_t> used{0};
        const std::size_t max;
    };
    std::shared_ptr<Counter> m_counter;
};

}  // namespace tessik::bridge
