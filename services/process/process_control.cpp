/*
 * Both ways out go through the shell's exit request. A restart also sets a flag, which after_loop
 * reads to start the program again once the loop has ended, so restart first checks what that
 * later step will need.
 */
#include "services/process/process_control.h"

#include <string>

#include "base/log.h"
#include "services/process/starting_executable.h"

namespace tessik::services {

// m_started calls m_clock, so m_clock must stay declared before it.
ProcessControl::ProcessControl(shell::Shell& shell, std::shared_ptr<shell::Relauncher> starter,
                               RelaunchProfile profile, std::shared_ptr<const ProcessFiles> files, ProcessClock clock,
                               std::chrono::seconds refused_after_start)
    : m_shell(shell),
      m_starter(std::move(starter)),
      m_profile(profile),
      m_files(std::move(files)),
      m_clock(std::move(clock)),
      m_refused_after_start(refused_after_start),
      m_started(m_clock()) {}

const std::optional<std::filesystem::path>& ProcessControl::starting_executable() {
    std::call_once(m_found, [this] { m_starting_executable = find_starting_executable(*m_files); });
    return m_starting_executable;
}

void ProcessControl::exit(int code) { m_shell.request_exit(code); }

Status ProcessControl::restart() {
    // With the default of 8 seconds, 7.9 is refused and exactly 8 is not.
    if (m_clock() - m_started < m_refused_after_start) {
        return fail("cannot restart: the program started less than " +
                    std::to_string(m_refused_after_start.count()) + " seconds ago");
    }
    if (!m_starter) return fail("cannot restart: there is nothing to start the program with on this desktop");
    if (!starting_executable()) {
        return fail("cannot restart: the program's executable cannot be found, or its path runs through a link");
    }
    // Set before the exit request, because after_loop tells a restart from a plain exit by this
    // flag alone.
    m_restart = true;
    m_shell.request_exit(restart_exit_code);
    return {};
}

int ProcessControl::after_loop(int exit_code) {
    if (!m_restart) return exit_code;
    // Both dereferences rely on restart having checked them before it set the flag.
    auto outcome = relaunch_program(m_profile, *starting_executable(), m_shell.start_arguments(), *m_files, *m_starter);
    if (outcome.status != 0) base::program_log().write(base::LogLevel::Error, outcome.failure);
    return outcome.status;
}

}  // namespace tessik::services
