/*
 * Runs posted tasks on a fixed set of threads that share one locked queue; destroying a pool first
 * lets its workers empty that queue.
 */
#include "shell/thread_pool.h"

#include <algorithm>

namespace tessik::shell {

ThreadPool::ThreadPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so that a worker cannot miss it between testing the condition and
        // going to sleep.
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

void ThreadPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Stopping alone does not end a worker: tasks still queued run first.
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // The lock is released by now, so other workers can proceed and the task itself may post.
        task();
    }
}

// hardware_concurrency() may return 0; the pool then still gets 2 threads.
PoolExecutor::PoolExecutor()
    : m_commands(std::max(2u, std::thread::hardware_concurrency())), m_blocking(8) {}

void PoolExecutor::spawn(std::function<void()> task) { m_commands.post(std::move(task)); }

void PoolExecutor::spawn_blocking(std::function<void()> task) { m_blocking.post(std::move(task)); }

}  // namespace tessik::shell
