#include "main_window/site_permissions/site_permission_store.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/atomic_file.h"

namespace tessik::main_window {

namespace {

using Json = nlohmann::json;

// Only well-formed entries are taken; anything else in the file is
// dropped, so a damaged file can at worst make the app ask again.
std::map<std::string, std::map<std::string, bool>> read_answers(const std::filesystem::path& file) {
    std::map<std::string, std::map<std::string, bool>> answers;
    std::ifstream in(file, std::ios::binary);
    if (!in) return answers;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json parsed = Json::parse(text, nullptr, false);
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
    std::error_code error;
    std::filesystem::remove(m_file, error);
    if (error) return fail("cannot remove " + m_file.string() + ": " + error.message());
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
