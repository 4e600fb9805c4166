/*
 * Resolves each path on disk, then hands the whole list to the file manager in a single call.
 */
#include "services/opener/reveal_items.h"

#include <filesystem>
#include <system_error>

namespace tessik::services::opener {

Status reveal_items(shell::FileManager& files, const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> items;
    items.reserve(paths.size());
    for (const std::string& path : paths) {
        std::error_code failure;
        auto canonical = std::filesystem::canonical(path, failure);
        if (failure) return fail(failure.message());
        items.push_back(std::move(canonical));
    }
    // An empty list skips the loop and still reaches the file manager.
    return files.reveal(items);
}

}  // namespace tessik::services::opener
