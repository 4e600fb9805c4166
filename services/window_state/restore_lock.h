#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace tessik::services::window_state {

// Held for the whole of a restore; the event listeners only try it. A window
// system may report a move or resize from inside the operation that caused
// it, on the thread that holds the lock, so try_lock must answer "busy" to
// its owner too, which a plain mutex leaves undefined.
class RestoreLock {
public:
    void lock() {
        m_mutex.lock();
        m_owner.store(std::this_thread::get_id());
    }

    bool try_lock() {
        if (m_owner.load() == std::this_thread::get_id()) return false;
        if (!m_mutex.try_lock()) return false;
        m_owner.store(std::this_thread::get_id());
        return true;
    }

    void unlock() {
        m_owner.store(std::thread::id{});
        m_mutex.unlock();
    }

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};

}  // namespace tessik::services::window_state
