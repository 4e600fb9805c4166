#include "main_window/policy/download_policy.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/log.h"
#include "main_window/policy/download_name.h"
#include "main_window/policy/page_initiative.h"

namespace tessik::main_window {

namespace fs = std::filesystem;

namespace {

enum class Occupancy { Free, Taken, Unknown };

// lstat, not stat: a dangling symbolic link is taken too, or the download
// would be written wherever the link points.
Occupancy occupancy_of(const fs::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) return Occupancy::Taken;
    return errno == ENOENT ? Occupancy::Free : Occupancy::Unknown;
}

// The web view writes a download to "<name>.wkdownload" first and moves
// aside whatever is there, so a name whose partial file exists is taken
// too: another download is on its way there.
Occupancy occupancy(const fs::path& candidate) {
    const auto file = occupancy_of(candidate);
    if (file != Occupancy::Free) return file;
    return occupancy_of(candidate.string() + ".wkdownload");
}

}  // namespace

DownloadPolicy::DownloadPolicy(std::string application_host, DesktopDownloadsFolder desktop_folder)
    : m_application_host(std::move(application_host)),
      m_desktop_folder(std::move(desktop_folder)),
      m_refusals(std::make_shared<base::RateLimitedLog>(
          [](const std::string& line) { base::program_log().write(base::LogLevel::Warning, line); })) {}

bool DownloadPolicy::place_download(shell::DownloadEvent& event) const {
    if (event.kind == shell::DownloadEvent::Kind::Finished) return true;
    // A frame of another site the application shows could otherwise store
    // files on its own, under names of its choosing.
    if (!download_is_the_users_or_the_applications(event, m_application_host)) {
        m_refusals->write("refused a download that a frame of another site started without a user's action");
        return false;
    }

    const auto folder = downloads_folder(m_desktop_folder);
    if (!folder) return false;
    const auto name = download_file_name(event.suggested_file_name);
    if (!name) return false;
    std::error_code failure;
    fs::create_directories(*folder, failure);
    if (failure) return false;

    fs::path candidate = *folder / *name;
    for (std::uint64_t n = 1;; ++n) {
        switch (occupancy(candidate)) {
            case Occupancy::Free:
                event.destination = candidate.string();
                return true;
            case Occupancy::Unknown:
                // A name the folder cannot be asked about cannot be written.
                return false;
            case Occupancy::Taken:
                candidate = *folder / numbered_file_name(*name, n);
                break;
        }
    }
}

}  // namespace tessik::main_window
