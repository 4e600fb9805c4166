#include "app/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace tessik::app {

void prepare_process() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            int opened = open("/dev/null", O_RDWR);
            // open() takes the lowest free number, which is fd itself.
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tessik::app
