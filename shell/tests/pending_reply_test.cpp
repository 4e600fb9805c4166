/*
 * Checks that a PendingReply delivers one answer, and does so later, on the thread that turns the
 * shell's queue. A Heard collects what the finish step receives, while the FakeShell holds queued
 * steps until run_dispatched() is called. The tests therefore look at a Heard before that call to
 * see that nothing ran early, and after it to see which answer won.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "shell/fake/fake_shell.h"
#include "shell/shell.h"

namespace tessik::shell {
namespace {

// Every answer a reply's finish step heard, and the thread it ran on.
struct Heard {
    std::vector<SchemeResponse> answers;
    std::vector<std::thread::id> threads;

    // The finish step keeps a pointer to this Heard, so it must stay in place until the queue has
    // run.
    PendingReply reply_in(fake::FakeShell& shell) {
        return PendingReply(shell, [this](SchemeResponse response) {
            answers.push_back(std::move(response));
            threads.push_back(std::this_thread::get_id());
        });
    }
};

SchemeResponse with_status(int status) { return SchemeResponse{status, {}, {}}; }

std::string text_of(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

TEST(PendingReply, OneDroppedUnansweredOnAWorkerAnswersAGenericErrorOnceOnTheMainThread) {
    fake::FakeShell shell;
    Heard heard;
    // The optional lets the worker destroy the reply at a definite point inside its own body, and
    // mutable lets the lambda reset what it captured.
    std::thread worker([reply = std::optional<PendingReply>(heard.reply_in(shell))]() mutable { reply.reset(); });
    worker.join();
    // The finish step waits for the main thread; the worker ran none of it.
    EXPECT_TRUE(heard.answers.empty());
    EXPECT_EQ(shell.dispatched(), 1u);
    shell.run_dispatched();
    ASSERT_EQ(heard.answers.size(), 1u);
    EXPECT_EQ(heard.threads.front(), std::this_thread::get_id());
    const SchemeResponse& answer = heard.answers.front();
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.headers, unanswered_reply().headers);
    EXPECT_EQ(text_of(answer.body), "the request was dropped without an answer");
}

TEST(PendingReply, TheFirstAnswerIsTheOnlyOne) {
    fake::FakeShell shell;
    Heard heard;
    {
        PendingReply reply = heard.reply_in(shell);
        std::thread worker([&reply] { reply.answer(with_status(200)); });
        worker.join();
        EXPECT_TRUE(heard.answers.empty()) << "answered inside answer(), off the main thread";
        // The worker has been joined, so 200 is certain to come first. This 404 must be ignored,
        // and the end of the block must not add a 500.
        reply.answer(with_status(404));
    }
    // Dropped after its answer: nothing more.
    shell.run_dispatched();
    ASSERT_EQ(heard.answers.size(), 1u);
    EXPECT_EQ(heard.answers.front().status, 200);
    EXPECT_EQ(heard.threads.front(), std::this_thread::get_id());
}

TEST(PendingReply, MovingHandsOverTheOneAnswer) {
    fake::FakeShell shell;
    Heard first;
    Heard second;
    {
        PendingReply reply = first.reply_in(shell);
        PendingReply taken(std::move(reply));
        // Assigning over an unanswered reply drops it, and so answers it.
        PendingReply other = second.reply_in(shell);
        // The first reply has moved from reply to taken and now to other, so first hears the 204
        // below. The reply that other held until here belongs to second, which hears 500. The
        // emptied reply and taken add nothing when they go.
        other = std::move(taken);
        other.answer(with_status(204));
    }
    shell.run_dispatched();
    ASSERT_EQ(first.answers.size(), 1u);
    EXPECT_EQ(first.answers.front().status, 204);
    ASSERT_EQ(second.answers.size(), 1u);
    EXPECT_EQ(second.answers.front().status, 500);
}

TEST(PendingReply, RequestsAHandlerStillHoldsAreDroppedSafelyWithTheShell) {
    Heard heard;
    {
        fake::FakeShell shell;
        // The handler is not mutable, so it stores the reply through a shared pointer. The reply
        // stays unanswered there until the block's end destroys the shell.
        shell.register_uri_scheme("x", [held = std::make_shared<std::vector<PendingReply>>()](
                                           const SchemeRequest&, PendingReply reply) { held->push_back(std::move(reply)); });
        shell.send_scheme_request("x", {}, [&heard](SchemeResponse response) { heard.answers.push_back(std::move(response)); });
    }
    // Its answer went to a queue that no loop turns any more.
    EXPECT_TRUE(heard.answers.empty());
}

}  // namespace
}  // namespace tessik::shell
