#include "bridge/ipc_host.h"

#include <deque>
#include <mutex>

#include "bridge/command_router.h"
#include "bridge/ipc_reply.h"
#include "bridge/message_request.h"
#include "bridge/scheme_request.h"

namespace tessik::bridge {

namespace {

// Shared by the two handlers and by the commands still running on the
// executor, which may outlive the caller's frame.
struct HostState {
    HostState(shell::Shell& shell, IpcHostSettings settings)
        : invoke_key(std::move(settings.invoke_key)),
          router(shell, std::move(settings.grant), settings.plugins),
          documents(std::move(settings.documents)),
          log(std::move(settings.log)),
          scheme_blocked(std::move(settings.scheme_blocked)) {}

    bool accepts(const std::string& received) {
        if (keys_match(invoke_key, received)) return true;
        log.write(key_mismatch_line(received));
        return false;
    }

    // A wrong key gets no answer at all: the request is left pending, up to
    // a few of them.
    void hold(shell::PendingReply reply) {
        std::optional<shell::PendingReply> oldest;
        {
            std::lock_guard lock(held_mutex);
            held.push_back(std::move(reply));
            if (held.size() > held_wrong_key_requests) {
                oldest.emplace(std::move(held.front()));
                held.pop_front();
            }
        }
        if (oldest) oldest->answer(transport_failure(500, std::string(wrong_key_refusal)));
    }

    const std::string invoke_key;
    const CommandRouter router;
    const std::shared_ptr<PageDocuments> documents;
    RateLimitedLog log;
    const std::function<bool()> scheme_blocked;
    std::mutex held_mutex;
    std::deque<shell::PendingReply> held;
};

void on_scheme_request(const std::shared_ptr<HostState>& state, const shell::SchemeRequest& request,
                       shell::PendingReply reply) {
    if (request.method == "OPTIONS") return reply.answer(options_reply());
    if (request.method != "POST") return reply.answer(transport_failure(405, "only POST and OPTIONS are allowed"));
    if (!request.window_label) return reply.answer(transport_failure(500, "failed to acquire webview reference"));
    // Without the CORS headers the page's fetch fails outright.
    if (state->scheme_blocked && state->scheme_blocked()) return reply.answer(shell::SchemeResponse{500, {}, {}});
    auto parsed = parse_scheme_headers(request);
    if (!parsed) return reply.answer(transport_failure(500, parsed.error().message));
    // The key before the body: a request that cannot be ours costs no read.
    if (!state->accepts(parsed->invoke_key)) return state->hold(std::move(reply));
    if (auto rest = read_scheme_rest(request, *parsed); !rest) {
        return reply.answer(transport_failure(500, rest.error().message));
    }
    // The scheme's reply travels with the fetch that asked, so it cannot
    // reach another document. The router's reply is copyable, the pending
    // one is not: they share it, and whichever copy goes last unanswered
    // answers for it.
    const PageDocument document = state->documents->document(*request.window_label, parsed->document);
    state->router.route(std::move(*parsed), document,
                        [pending = std::make_shared<shell::PendingReply>(std::move(reply))](CommandResult result) {
                            pending->answer(command_reply(std::move(result)));
                        });
}

void on_script_message(const std::shared_ptr<HostState>& state, const shell::ScriptMessage& message) {
    auto parse = parse_script_message(message);
    if (!state->accepts(parse.invoke_key)) return;
    const PageDocument document = state->documents->document(message.window_label, parse.document);
    if (!parse.request) {
        // Without an error id and a document there is nobody to tell.
        if (parse.error_id && !document.token.empty()) {
            state->documents->deliver(document,
                                      callback_delivery(*parse.error_id, Payload{Json(parse.request.error().message)}));
        }
        return;
    }
    const std::uint32_t callback = parse.request->callback;
    const std::uint32_t error = parse.request->error;
    state->router.route(std::move(*parse.request), document,
                        [state, document, callback, error](CommandResult result) {
                            state->documents->deliver(document, settle_delivery(callback, error, result));
                        });
}

}  // namespace

void install_ipc_host(shell::Shell& shell, IpcHostSettings settings) {
    auto state = std::make_shared<HostState>(shell, std::move(settings));
    shell.register_uri_scheme(std::string(ipc_name), [state](const shell::SchemeRequest& request,
                                                             shell::PendingReply reply) {
        on_scheme_request(state, request, std::move(reply));
    });
    shell.register_script_message_handler(std::string(ipc_name), [state](const shell::ScriptMessage& message) {
        on_script_message(state, message);
    });
}

}  // namespace tessik::bridge
