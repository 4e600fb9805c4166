#pragma once

// Objects the page holds by number (images, menus) until it closes them
// with "resources|close". Any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace tessik::bridge {

using ResourceId = std::uint32_t;

class ResourceTable {
public:
    template <class T>
    ResourceId add(std::shared_ptr<T> resource) {
        std::lock_guard lock(m_mutex);
        const ResourceId id = m_next_id++;
        m_entries.emplace(id, Entry{typeid(T), std::move(resource)});
        return id;
    }

    // Nothing when the number names no resource, or one of another kind.
    template <class T>
    std::shared_ptr<T> get(ResourceId id) const {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(id);
        if (found == m_entries.end() || found->second.type != typeid(T)) return nullptr;
        return std::static_pointer_cast<T>(found->second.value);
    }

    // false when the number names no resource.
    bool close(ResourceId id) {
        std::lock_guard lock(m_mutex);
        return m_entries.erase(id) > 0;
    }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> value;
    };

    mutable std::mutex m_mutex;
    std::map<ResourceId, Entry> m_entries;
    ResourceId m_next_id = 1;
};

}  // namespace tessik::bridge
