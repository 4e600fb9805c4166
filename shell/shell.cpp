/*
 * Gives access to a scheme request's header and body, and carries its one reply to the main
 * thread. A non-empty m_finish marks a PendingReply as unanswered: a move hands it on, answer()
 * uses it up, and destruction or overwriting answers with unanswered_reply() while it is still
 * set. Answers go through the Shell's dispatch, so the Shell must outlive the reply.
 */
#include "shell/shell.h"

#include <utility>

#include "base/headers.h"

namespace tessik::shell {

std::optional<std::string> SchemeRequest::header(std::string_view name) const {
    return base::find_header(headers, name);
}

Expected<std::vector<std::uint8_t>> SchemeRequest::read_body() const {
    if (body_reader) return body_reader();
    return body;
}

PendingReply::PendingReply(Shell& shell, Finish finish) : m_shell(&shell), m_finish(std::move(finish)) {}

// exchange empties the source for certain; a merely moved-from std::function may still test as
// set, and both objects would then answer.
PendingReply::PendingReply(PendingReply&& other) noexcept
    : m_shell(other.m_shell), m_finish(std::exchange(other.m_finish, nullptr)) {}

PendingReply& PendingReply::operator=(PendingReply&& other) noexcept {
    if (this != &other) {
        // Must come before m_shell changes, so that the old request is answered through its own
        // shell.
        if (m_finish) answer(unanswered_reply());
        m_shell = other.m_shell;
        m_finish = std::exchange(other.m_finish, nullptr);
    }
    return *this;
}

PendingReply::~PendingReply() {
    if (m_finish) answer(unanswered_reply());
}

void PendingReply::answer(SchemeResponse response) {
    if (!m_finish) return;
    m_shell->dispatch([finish = std::exchange(m_finish, nullptr), response = std::move(response)]() mutable {
        finish(std::move(response));
    });
}

SchemeResponse unanswered_reply() {
    constexpr std::string_view reason = "the request was dropped without an answer";
    SchemeResponse response;
    response.status = 500;
    response.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "*"}};
    response.body.assign(reason.begin(), reason.end());
    return response;
}

}  // namespace tessik::shell
