#include "shell/thread_pool.h"

#include <algorithm>

#include "shell/time_slice.h"

namespace tessik::shell {

ThreadPool::ThreadPool(unsigned threads, bool short_slices) {
    for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this, short_slices] { work(short_slices); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) thread.join();
}

void ThreadPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void ThreadPool::work(bool short_slices) {
    if (short_slices) ask_for_short_time_slices();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

PoolExecutor::PoolExecutor()
    : m_commands(std::max(2u, std::thread::hardware_concurrency()), true), m_blocking(8) {}

void PoolExecutor::spawn(std::function<void()> task) { m_commands.post(std::move(task)); }

void PoolExecutor::spawn_blocking(std::function<void()> task) { m_blocking.post(std::move(task)); }

}  // namespace tessik::shell
