/*
 * Checks that requests reach the launcher in call order with target and program unchanged, and
 * that its answer comes back to the caller. A fake launcher notes each request in a log owned by
 * the test, so nothing is really opened.
 */
#include "services/system_open/system_open.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessik::services {
namespace {

struct Request {
    std::string target;
    std::optional<std::string> program;
    bool operator==(const Request&) const = default;
};

class RecordingLauncher final : public shell::Launcher {
public:
    RecordingLauncher(std::vector<Request>& log, std::optional<std::string> refusal)
        : m_log(log), m_refusal(std::move(refusal)) {}

    Status open(const std::string& target, const std::optional<std::string>& program) override {
        // Noted before the refusal is decided, so the refused "tel:" request is in the expected
        // log too.
        m_log.push_back({target, program});
        if (m_refusal) return fail(*m_refusal);
        return {};
    }

private:
    // A reference, so one log gathers the requests of both launchers; it must outlive them.
    std::vector<Request>& m_log;
    std::optional<std::string> m_refusal;
};

TEST(SystemOpen, HandsEachRequestToItsLauncherAndReturnsItsVerdict) {
    std::vector<Request> log;
    SystemOpen accepting(std::make_unique<RecordingLauncher>(log, std::nullopt));
    EXPECT_TRUE(accepting.open("https://example.test/?q#f", std::nullopt).has_value());
    EXPECT_TRUE(accepting.open("/tmp/file.txt", "viewer").has_value());

    SystemOpen refusing(std::make_unique<RecordingLauncher>(log, "no handler"));
    auto refused = refusing.open("tel:+1555", std::nullopt);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "no handler");

    EXPECT_EQ(log, (std::vector<Request>{
                       {"https://example.test/?q#f", std::nullopt},
                       {"/tmp/file.txt", "viewer"},
                       {"tel:+1555", std::nullopt},
                   }));
}

}  // namespace
}  // namespace tessik::services
