#include "bridge/ipc_host.h"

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
        : shell(shell),
          invoke_key(std::move(settings.invoke_key)),
          router(shell, std::move(settings.grant), settings.plugins),
          log(std::move(settings.log)) {}

    // A wrong key gets no answer at all: the request is left pending.
    bool accepts(const std::string& received) const {
        if (keys_match(invoke_key, received)) return true;
        log(key_mismatch_line(received, invoke_key));
        return false;
    }

    shell::Shell& shell;
    const std::string invoke_key;
    const CommandRouter router;
    const LogSink log;
};

void on_scheme_request(const std::shared_ptr<HostState>& state, const shell::SchemeRequest& request,
                       shell::SchemeResponder respond) {
    if (request.method == "OPTIONS") return respond(options_reply());
    if (request.method != "POST") return respond(transport_failure(405, "only POST and OPTIONS are allowed"));
    if (!request.window_label) return respond(transport_failure(500, "failed to acquire webview reference"));
    auto parsed = parse_scheme_request(request);
    if (!parsed) return respond(transport_failure(500, parsed.error().message));
    if (!state->accepts(parsed->invoke_key)) return;
    state->router.route(std::move(*parsed), *request.window_label,
                        [respond = std::move(respond)](CommandResult result) { respond(command_reply(result)); });
}

void on_script_message(const std::shared_ptr<HostState>& state, const shell::ScriptMessage& message) {
    auto parse = parse_script_message(message);
    if (!state->accepts(parse.invoke_key)) return;
    auto evaluate = [state, label = message.window_label](std::string script) {
        state->shell.dispatch([state, label, script = std::move(script)] {
            if (shell::Window* window = state->shell.window(label)) window->evaluate_script(script);
        });
    };
    if (!parse.request) {
        // Without an error id there is nobody to tell.
        if (parse.error_id) evaluate(run_callback_script(*parse.error_id, Payload{Json(parse.request.error().message)}));
        return;
    }
    const std::uint32_t callback = parse.request->callback;
    const std::uint32_t error = parse.request->error;
    state->router.route(std::move(*parse.request), message.window_label,
                        [evaluate, callback, error](CommandResult result) {
                            evaluate(settle_script(callback, error, result));
                        });
}

}  // namespace

void install_ipc_host(shell::Shell& shell, IpcHostSettings settings) {
    auto state = std::make_shared<HostState>(shell, std::move(settings));
    shell.register_uri_scheme(std::string(ipc_name), [state](const shell::SchemeRequest& request,
                                                             shell::SchemeResponder respond) {
        on_scheme_request(state, request, std::move(respond));
    });
    shell.register_script_message_handler(std::string(ipc_name), [state](const shell::ScriptMessage& message) {
        on_script_message(state, message);
    });
}

}  // namespace tessik::bridge
