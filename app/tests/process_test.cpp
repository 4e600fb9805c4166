/*
 * Runs prepare_process in a forked child whose descriptors 0 and 2 are closed, then reads the
 * results from the child's exit status, where zero means that everything held.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/process.h"

namespace tessik::app {

namespace {

bool is_dev_null(int fd) {
    struct stat info {};
    struct stat null {};
    return fstat(fd, &info) == 0 && stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev &&
           S_ISCHR(info.st_mode);
}

}  // namespace

TEST(ProcessPreparation, ReopensClosedStandardDescriptorsAndIgnoresBrokenPipes) {
    // In a child, so closing our own descriptors cannot disturb the runner.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(0);
        close(2);
        prepare_process();
        // Each failed check sets its own bit: a status of 9 means descriptor 0 is not /dev/null
        // and SIGPIPE is not ignored.
        int status = 0;
        if (!is_dev_null(0)) status |= 1;
        if (!is_dev_null(2)) status |= 2;
        struct sigaction action {};
        sigaction(SIGPIPE, nullptr, &action);
        if (action.sa_handler != SIG_IGN) status |= 8;
        int fds[2];
        if (pipe(fds) == 0) {
            close(fds[0]);
            if (write(fds[1], "x", 1) != -1) status |= 16;  // EPIPE, not death
        }
        // Leaves without running the exit handlers or flushing the stdio buffers inherited from
        // the test runner.
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace tessik::app
