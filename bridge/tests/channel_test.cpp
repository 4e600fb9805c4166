/*
 * Follows a message from a host-side channel to the page: the choice of delivery form, the script
 * evaluated in the window, and the fetch command that hands out what was too large for a script.
 * The fixture gives the channel and the fetch plugin one queue, so a data id read from a script
 * can be redeemed through the command. Scripts show up only after the fake shell has run its
 * dispatched work, which evaluated() does first. Several tests then replace or end the document to
 * show that its queued data and later sends vanish with it.
 */
#include <gtest/gtest.h>

#include <set>

#include "bridge/channels/channel.h"
#include "bridge/channels/channel_fetch_plugin.h"
#include "bridge/channels/channel_scripts.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

namespace {

// A JSON string value whose JSON text (quotes included) is length long.
Json json_of_length(std::size_t length) { return Json(std::string(length - 2, 'x')); }

// Gives each test a fresh shell with one window, "main", whose page is the document with the token
// "token-a". Tests reach another window or document by passing a different label or token.
class Channels : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may use the window
    // "main" without checking for it.
    void SetUp() override {
        shell::WindowConfig config;
        config.label = "main";
        ASSERT_TRUE(shell.create_window(config));
    }

    // Defaults to a fetch call from "main". Callers that need another command overwrite the plugin
    // and command fields afterwards, as the error texts name the command.
    InvokeRequest request(Json body, std::vector<std::pair<std::string, std::string>> headers = {}) {
        InvokeRequest request;
        request.plugin = "__channel__";
        request.command = "fetch";
        request.body = std::move(body);
        request.headers = std::move(headers);
        request.window_label = "main";
        request.document = documents->document("main", "token-a");
        return request;
    }

    // Calls the plugin's handler directly, with no router or grant in between. The window label
    // and the document are both replaced, so that the request stays consistent when a test poses
    // as another window.
    CommandResult fetch(std::vector<std::pair<std::string, std::string>> headers, const std::string& window = "main",
                        const std::string& token = "token-a") {
        InvokeRequest call = request(nullptr, std::move(headers));
        call.window_label = window;
        call.document = documents->document(window, token);
        CommandContext context(call, shell);
        return fetch_plugin.commands.at("fetch")(context);
    }

    // The returned channel outlives the request and the context it was read from, since both are
    // locals here, so a channel must not keep pointers into either.
    Channel channel_from(const std::string& argument) {
        InvokeRequest call = request({{"onEvent", argument}});
        call.plugin = "bridge-test";
        call.command = "stream";
        CommandContext context(call, shell);
        auto channel = Channel::from_argument(context, "onEvent", queue);
        EXPECT_TRUE(channel) << channel.error().message;
        return *channel;
    }

    // Returns the whole history of the window, not just what is new. Tests therefore index into
    // it, or compare its size with one noted earlier.
    const std::vector<std::string>& evaluated() {
        shell.run_dispatched();
        return shell.window("main")->evaluated_scripts();
    }

    // The data id a "fetch" delivery names.
    static std::string data_id_of(const std::string& script) {
        // The script must be a "fetch" delivery. From `"fetch", "ab12", 5, 0` the search stops
        // just past the quote before ab12, and the id runs up to the next quote.
        const std::string marker = "\"fetch\", \"";
        const auto start = script.find(marker) + marker.size();
        return script.substr(start, script.find('"', start) - start);
    }

    // The order of these members matters, because they are initialised in the order declared: the
    // documents attach to the shell, the queue is made from the documents and the plugin from the
    // queue.
    shell::fake::FakeShell shell;
    std::shared_ptr<PageDocuments> documents = PageDocuments::attach(shell);
    std::shared_ptr<ChannelDataQueue> queue = ChannelDataQueue::create(documents);
    Plugin fetch_plugin = channel_fetch_plugin(queue);
};

}  // namespace

TEST(ChannelDelivery, GoesDirectlyOnlyUnderTheLimits) {
    struct Case {
        Payload message;
        ChannelDelivery expected;
    };
    // The limits are exclusive: JSON goes directly up to 8191 characters of text and raw data up
    // to 1023 bytes, and one more sends either to the queue. The JSON length includes the quotes,
    // so 8191 means 8189 times x.
    const Case cases[] = {
        {Payload{json_of_length(8191)}, ChannelDelivery::DirectJson},
        {Payload{json_of_length(8192)}, ChannelDelivery::Fetch},
        {Payload{Json(nullptr)}, ChannelDelivery::DirectJson},
        {Payload{Bytes(1023, 1)}, ChannelDelivery::DirectRaw},
        {Payload{Bytes(1024, 1)}, ChannelDelivery::Fetch},
        {Payload{Bytes{}}, ChannelDelivery::DirectRaw},
    };
    for (const auto& c : cases) {
        std::string text;
        // JSON is measured by its serialised text, which the caller supplies. For raw bytes the
        // text stays empty, so those cases also show that raw data is judged by its own size.
        if (const auto* json = std::get_if<Json>(&c.message)) text = json->dump();
        EXPECT_EQ(channel_delivery(c.message, text), c.expected) << text.size();
    }
}

TEST_F(Channels, TheQueueHandsEachMessageOutOnceAndOnlyToItsDocument) {
    const PageDocument page = documents->document("main", "token-a");
    auto first = queue->push(page, Payload{Json("one")});
    auto second = queue->push(page, Payload{Bytes{1, 2}});
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(queue->take(*second, documents->document("other", "token-a")), std::nullopt);  // another window
    EXPECT_EQ(queue->take(*second, documents->document("main", "token-b")), std::nullopt);   // another document
    // The second message is taken before the first, so messages need not be fetched in the order
    // they were pushed. The two refused takes above must have left it in place.
    EXPECT_EQ(queue->take(*second, page), (std::optional<Payload>{Payload{Bytes{1, 2}}}));
    EXPECT_EQ(queue->take(*second, page), std::nullopt);
    // Two were pushed and one was taken; neither the refusals nor the repeated take changed the
    // count.
    EXPECT_EQ(queue->size(), 1u);
    EXPECT_EQ(queue->take(*first, page), (std::optional<Payload>{Payload{Json("one")}}));
    EXPECT_EQ(queue->size(), 0u);
}

TEST_F(Channels, DataIdsAreUnguessable) {
    // 128 random bits each: nothing to count up from.
    std::set<std::string> ids;
    for (int i = 0; i < 64; ++i) {
        auto id = queue->push(documents->document("main", "token-a"), Payload{Json(i)});
        ASSERT_TRUE(id);
        // At four bits per hex digit, 128 bits make 32 digits.
        EXPECT_EQ(id->size(), 32u);
        EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos) << *id;
        ids.insert(*id);
    }
    // A set keeps one copy of equal strings, so 64 entries after 64 pushes mean that no id came
    // twice.
    EXPECT_EQ(ids.size(), 64u);
}

TEST_F(Channels, ANewDocumentDropsTheWindowsQueuedDataAndLaterSends) {
    Channel channel = channel_from("__CHANNEL__:5");
    // 9000 characters are over the direct limit, so the message waits in the queue and the script
    // carries only its data id.
    channel.send(Payload{json_of_length(9000)});
    const std::string data_id = data_id_of(evaluated().back());
    ASSERT_EQ(queue->size(), 1u);
    // Taken after the first delivery has been flushed, so any growth past this number must come
    // from the sends made after the change of document.
    const std::size_t before = evaluated().size();
    shell.window("main")->commit_document();
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(fetch({{"Tessik-Channel-Id", data_id}}).error().message, "data not found");
    // The channel belonged to the old document: the new one hears nothing.
    channel.send(Payload{Json("late")});
    // Closing normally sends an end script of its own, which the new document must not receive
    // either.
    channel.close();
    EXPECT_EQ(evaluated().size(), before);
}

TEST_F(Channels, AnEndedWebProcessDropsItsDocumentsQueuedDataAndLaterSends) {
    Channel channel = channel_from("__CHANNEL__:6");
    channel.send(Payload{json_of_length(9000)});
    const std::string data_id = data_id_of(evaluated().back());
    ASSERT_EQ(queue->size(), 1u);
    const std::size_t before = evaluated().size();
    // Unlike the navigation in the test above, no new document takes over here: the old one is
    // simply gone, and its data must go without waiting for a successor.
    shell.window("main")->end_web_process(shell::WebProcessEnd::Crashed);
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(fetch({{"Tessik-Channel-Id", data_id}}).error().message, "data not found");
    // Nothing piles up for a document that is gone, nor reaches the next.
    for (int i = 0; i < 100; ++i) channel.send(Payload{json_of_length(9000)});
    // Had these sends been queued, about 900,000 characters would now wait for a page that can
    // never fetch them.
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(evaluated().size(), before);
}

TEST_F(Channels, SendsEachFormWithIndexesFromZeroThenTheEnd) {
    // The callback id is larger than 2147483647, so it would not survive being held in a signed
    // 32-bit integer.
    Channel channel = channel_from("__CHANNEL__:3000000000");
    Channel copy = channel;  // shares the counter
    channel.send(Payload{Json{{"n", 1}}});
    copy.send(Payload{Bytes{0, 255}});
    channel.send(Payload{json_of_length(8192)});
    channel.close();
    // Three sends and the close make one script each, in the order they were made, whichever of
    // the two copies sent them.
    ASSERT_EQ(evaluated().size(), 4u);
    const std::string to_page = "__tessikDeliver(\"token-a\", ";
    EXPECT_EQ(evaluated()[0], to_page + R"("callback", 3000000000, { message: {"n":1}, index: 0 }))");
    // The bytes 0 and 255 are AP8= in base64. The script decodes them with Uint8Array.fromBase64
    // where the engine has it and with atob otherwise, and passes on the underlying buffer.
    EXPECT_EQ(evaluated()[1],
              to_page + "\"callback\", 3000000000, { message: ((t) => Uint8Array.fromBase64 ? Uint8Array.fromBase64(t) : Uint8Array.from(atob(t), (c) => c.charCodeAt(0)))(\"AP8=\").buffer, index: 1 })");
    // Only the third message reached the limit; the two small ones travelled inside their scripts
    // and left nothing behind.
    ASSERT_EQ(queue->size(), 1u);
    const std::string data_id = data_id_of(evaluated()[2]);
    EXPECT_EQ(evaluated()[2], to_page + "\"fetch\", \"" + data_id + "\", 3000000000, 2)");
    // The end takes the next index from the same counter. Index 3 tells the page that messages 0
    // to 2 come before it, even if the fetched one arrives later than this script.
    EXPECT_EQ(evaluated()[3], to_page + "\"callback\", 3000000000, { end: true, index: 3 })");
    for (auto world : shell.window("main")->evaluated_worlds()) EXPECT_EQ(world, shell::ScriptWorld::Bridge);

    // The data id the delivery names is the one the fetch takes out.
    auto fetched = fetch({{"tessik-channel-id", data_id}});
    ASSERT_TRUE(fetched) << fetched.error().message;
    EXPECT_EQ(*fetched, Payload{json_of_length(8192)});
    // The first fetch spelled the header in lower case and this one does not. Both find it, since
    // an unmatched name would give "missing channel id header" instead. The message itself is gone
    // after one fetch.
    EXPECT_EQ(fetch({{"Tessik-Channel-Id", data_id}}).error().message, "data not found");
}

TEST_F(Channels, LargeRawMessagesAreFetchedAsBytes) {
    Channel channel = channel_from("__CHANNEL__:1");
    // 1024 bytes is the smallest raw message that is queued.
    channel.send(Payload{Bytes(1024, 9)});
    ASSERT_EQ(queue->size(), 1u);
    auto fetched = fetch({{"Tessik-Channel-Id", data_id_of(evaluated().back())}});
    ASSERT_TRUE(fetched);
    // What comes back is the byte payload itself, not JSON or the base64 text used for small raw
    // messages.
    EXPECT_EQ(*fetched, Payload{Bytes(1024, 9)});
}

TEST_F(Channels, FetchFailures) {
    // A real id is queued so that the last two cases fail because of who asks, not because the id
    // is unknown.
    auto queued = queue->push(documents->document("main", "token-a"), Payload{Json("kept")});
    ASSERT_TRUE(queued);
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::string window;
        std::string token;
        const char* error;
    };
    // An absent header has its own error. An empty id, an unknown id and an id that belongs to
    // another document all give the same answer, so the caller does not learn from it that the
    // data exists.
    const Case cases[] = {
        {{}, "main", "token-a", "missing channel id header"},
        {{{"X-Other", "1"}}, "main", "token-a", "missing channel id header"},
        {{{"Tessik-Channel-Id", "0"}}, "main", "token-a", "data not found"},
        {{{"Tessik-Channel-Id", ""}}, "main", "token-a", "data not found"},
        {{{"Tessik-Channel-Id", *queued}}, "other", "token-a", "data not found"},
        // A page of another document, in a frame or after a navigation.
        {{{"Tessik-Channel-Id", *queued}}, "main", "token-b", "data not found"},
    };
    for (const auto& c : cases) {
        auto result = fetch(c.headers, c.window, c.token);
        ASSERT_FALSE(result) << c.error;
        EXPECT_EQ(result.error().message, c.error);
    }
    EXPECT_EQ(queue->size(), 1u);  // the failed fetches took nothing
}

TEST_F(Channels, ArgumentMustBeAChannelReference) {
    // The prefix is case-sensitive and must be followed by nothing but a number that fits 32
    // unsigned bits: 4294967296 is one too many, and 1x has a character left over.
    const char* bad[] = {"3", "__CHANNEL__:", "__CHANNEL__:-1", "__CHANNEL__:4294967296", "__CHANNEL__:1x",
                         "__channel__:1"};
    for (const char* argument : bad) {
        InvokeRequest call = request({{"onEvent", argument}});
        call.command = "stream";
        CommandContext context(call, shell);
        auto channel = Channel::from_argument(context, "onEvent", queue);
        ASSERT_FALSE(channel) << argument;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the reason after it open.
        EXPECT_EQ(channel.error().message.rfind("invalid args `onEvent` for command `stream`: ", 0), 0u)
            << channel.error().message;
    }
    // A key that is absent altogether is reported differently from a value that is present but
    // malformed.
    InvokeRequest call = request(Json::object());
    call.command = "stream";
    CommandContext context(call, shell);
    EXPECT_EQ(Channel::from_argument(context, "onEvent", queue).error().message,
              "command stream missing required key onEvent");
}

}  // namespace tessik::bridge
