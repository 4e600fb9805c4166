#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessik::services {

// The URLs the program was last handed. Each batch is announced first and
// then replaces the stored one whole: a listener that asks for the current
// URLs while it is being told of a batch still sees the previous one.
class DeepLinks {
public:
    // Tells the page of a batch: a JSON array of URL texts.
    using Announce = std::function<void(const nlohmann::json& urls)>;

    DeepLinks(std::vector<std::string> schemes, Announce announce);

    // On the main thread, for each batch the desktop hands over. Each URL is
    // kept in its normalised form; one that does not parse, or is of a
    // scheme not taken, is left out, and a batch left empty changes nothing.
    void receive(const std::vector<std::string>& batch);

    // A copy of the last batch; nothing before the first.
    std::optional<std::vector<std::string>> current() const;

private:
    std::vector<std::string> m_schemes;
    Announce m_announce;
    mutable std::mutex m_mutex;
    std::optional<std::vector<std::string>> m_current;
};

}  // namespace tessik::services
