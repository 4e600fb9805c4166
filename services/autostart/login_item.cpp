/*
 * Switches start at login by passing requests to the desktop's store, and finds the path an entry
 * should name. A missing store is reported before anything else is looked at, and the store's own
 * errors are passed on.
 */
#include "services/autostart/login_item.h"

#include <sys/stat.h>

#include <system_error>

#include "base/running_executable.h"

namespace tessik::services {

LoginItem::LoginItem(LoginItemSettings settings, std::shared_ptr<shell::AutostartStore> store)
    : m_settings(std::move(settings)), m_store(std::move(store)) {}

namespace {

constexpr const char* no_store = "start at login is not available on this desktop";

}  // namespace

Status LoginItem::enable() {
    if (!m_store) return fail(no_store);
    const std::string program = m_settings.program.string();
    struct stat info {};
    // stat resolves a relative path against the working folder, so "." passes here and is refused
    // by the next check instead.
    if (stat(program.c_str(), &info) != 0) return fail("app path doesn't exist: " + program);
    if (!program.starts_with('/')) return fail("app path is not absolute: " + program);
    return m_store->write({m_settings.name, m_settings.program, m_settings.launch_arguments});
}

Status LoginItem::disable() {
    if (!m_store) return fail(no_store);
    return m_store->remove();
}

Expected<bool> LoginItem::is_enabled() {
    if (!m_store) return fail(no_store);
    return m_store->enabled();
}

Expected<std::filesystem::path> canonical_program_path() {
    auto running = base::running_executable();
    if (!running) return running;
    // With an error code, canonical reports a failure here instead of throwing.
    std::error_code error;
    auto canonical = std::filesystem::canonical(*running, error);
    if (error) return fail("cannot resolve the program path " + running->string() + ": " + error.message());
    return canonical;
}

}  // namespace tessik::services
