/*
 * Filters each batch of opened URLs down to the accepted schemes, announces what is left and
 * remembers it for later queries. The mutex guards only the remembered batch; the scheme list does
 * not change after construction.
 */
#include "services/deep_link/deep_links.h"

#include <algorithm>
#include <cctype>

#include "web/url.h"

namespace tessik::services {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

DeepLinks::DeepLinks(std::vector<std::string> schemes, Announce announce) : m_announce(std::move(announce)) {
    // Parsed URLs carry their scheme in lower case.
    for (auto& scheme : schemes) m_schemes.push_back(lower(std::move(scheme)));
}

void DeepLinks::receive(const std::vector<std::string>& batch) {
    std::vector<std::string> urls;
    for (const auto& text : batch) {
        auto url = web::Url::parse(text);
        if (!url || std::find(m_schemes.begin(), m_schemes.end(), url->scheme()) == m_schemes.end()) continue;
        urls.push_back(url->href());
    }
    if (urls.empty()) return;
    // Runs before the lock is taken: a listener may call current() from inside the announcement,
    // which would deadlock if this thread already held the mutex.
    m_announce(nlohmann::json(urls));
    std::lock_guard lock(m_mutex);
    m_current = std::move(urls);
}

std::optional<std::vector<std::string>> DeepLinks::current() const {
    std::lock_guard lock(m_mutex);
    return m_current;
}

}  // namespace tessik::services
