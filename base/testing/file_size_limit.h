#pragma once

// Makes writes beyond a few bytes fail, as a full disk would, for as long as
// the guard lives; the limit and the signal's handling come back afterwards.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace tessik::base::testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_old_limit), 0);
        m_old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old_limit;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old_limit);
        signal(SIGXFSZ, m_old_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old_limit{};
    sighandler_t m_old_handler = SIG_DFL;
};

}  // namespace tessik::base::testing_support
