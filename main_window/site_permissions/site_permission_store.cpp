#include "main_window/site_permissions/site_permission_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/read_file.h"

namespace tessik::main_window {

namespace {

using Json = nlohmann::json;

// Far more than the answers for every site a user could visit.
constexpr std::size_t max_file_bytes = 1024 * 1024;

// Only well-formed entries are taken; anything else in the file is
// dropped, so a damaged file can at worst make the app ask again. A file
// that cannot be read at all holds no answers and is said so once.
std::map<std::string, std::map<std::string, bool>> read_answers(const std::filesystem::path& file) {
    std::map<std::string, std::map<std::string, bool>> answers;
    auto text = base::read_file(file, max_file_bytes);
    if (!text) {
        base::program_log().write(base::LogLevel::Warning,
                                  text.error().message + "; starting with no remembered site permissions");
        return answers;
    }
    if (!*text) return answers;
    Json parsed = Json::parse(**text, nullptr, false);
    if (!parsed.is_object()) return answers;
    for (const auto& [origin, kinds] : parsed.items()) {
        if (!kinds.is_object()) continue;
        for (const auto& [kind, allowed] : kinds.items()) {
            if (allowed.is_boolean()) answers[origin][kind] = allowed.get<bool>();
        }
    }
    return answers;
}

}  // namespace

std::optional<std::string> stored_name(shell::SitePermission kind) {
    switch (kind) {
        case shell::SitePermission::Camera:
            return "camera";
        case shell::SitePermission::Microphone:
            return "microphone";
        case shell::SitePermission::Location:
            return "location";
        default:
            // Sharing the screen is asked anew each time: an answer kept for
            // it would let a page start showing the screen unasked.
            return std::nullopt;
    }
}

SitePermissionStore::SitePermissionStore(std::filesystem::path file)
    : m_file(std::move(file)), m_answers(read_answers(m_file)) {}

std::optional<bool> SitePermissionStore::answer(const std::string& origin, shell::SitePermission kind) const {
    auto name = stored_name(kind);
    auto site = m_answers.find(origin);
    if (!name || site == m_answers.end()) return std::nullopt;
    auto found = site->second.find(*name);
    if (found == site->second.end()) return std::nullopt;
    return found->second;
}

Status SitePermissionStore::remember(const std::string& origin, shell::SitePermission kind, bool allowed) {
    auto name = stored_name(kind);
    if (!name) return {};
    m_answers[origin][*name] = allowed;
    return save();
}

Status SitePermissionStore::reset() {
    m_answers.clear();
    // A folder or a FIFO someone put there is not ours to delete.
    struct stat info {};
    if (lstat(m_file.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        return fail(m_file.string() + " is not a regular file; it is left as it is");
    }
    if (unlink(m_file.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        return fail("cannot remove " + m_file.string() + ": " + std::strerror(errno));
    }
    return {};
}

Status SitePermissionStore::save() const {
    Json text = Json::object();
    for (const auto& [origin, kinds] : m_answers) {
        for (const auto& [kind, allowed] : kinds) text[origin][kind] = allowed;
    }
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (error) return fail("cannot create " + m_file.parent_path().string() + ": " + error.message());
    return base::write_file_atomically(m_file, text.dump(2) + "\n");
}

}  // namespace tessik::main_window
