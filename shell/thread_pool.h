#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/executor.h"

namespace tessik::shell {

// A fixed set of worker threads taking tasks in order.
class ThreadPool {
public:
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(std::function<void()> task);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The executor of the real program: a small pool for commands and a larger
// one for blocking work.
class PoolExecutor final : public Executor {
public:
    PoolExecutor();
    void spawn(std::function<void()> task) override;
    void spawn_blocking(std::function<void()> task) override;

private:
    ThreadPool m_commands;
    ThreadPool m_blocking;
};

}  // namespace tessik::shell
