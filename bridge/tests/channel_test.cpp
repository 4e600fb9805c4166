#include <gtest/gtest.h>

#include "bridge/channels/channel.h"
#include "bridge/channels/channel_fetch_plugin.h"
#include "bridge/channels/channel_scripts.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

namespace {

// A JSON string value whose JSON text (quotes included) is length long.
Json json_of_length(std::size_t length) { return Json(std::string(length - 2, 'x')); }

class Channels : public ::testing::Test {
protected:
    void SetUp() override {
        shell::WindowConfig config;
        config.label = "main";
        ASSERT_TRUE(shell.create_window(config));
    }

    InvokeRequest request(Json body, std::vector<std::pair<std::string, std::string>> headers = {}) {
        InvokeRequest request;
        request.plugin = "__channel__";
        request.command = "fetch";
        request.body = std::move(body);
        request.headers = std::move(headers);
        request.window_label = "main";
        return request;
    }

    CommandResult fetch(std::vector<std::pair<std::string, std::string>> headers, const std::string& window = "main") {
        InvokeRequest call = request(nullptr, std::move(headers));
        call.window_label = window;
        CommandContext context(call, shell);
        return fetch_plugin.commands.at("fetch")(context);
    }

    Channel channel_from(const std::string& argument) {
        InvokeRequest call = request({{"onEvent", argument}});
        call.plugin = "bridge-test";
        call.command = "stream";
        CommandContext context(call, shell);
        auto channel = Channel::from_argument(context, "onEvent", queue);
        EXPECT_TRUE(channel) << channel.error().message;
        return *channel;
    }

    const std::vector<std::string>& evaluated() { return shell.window("main")->evaluated_scripts(); }

    shell::fake::FakeShell shell;
    std::shared_ptr<ChannelDataQueue> queue = std::make_shared<ChannelDataQueue>();
    Plugin fetch_plugin = channel_fetch_plugin(queue);
};

}  // namespace

TEST(ChannelDelivery, GoesDirectlyOnlyUnderTheLimits) {
    struct Case {
        Payload message;
        ChannelDelivery expected;
    };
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
        if (const auto* json = std::get_if<Json>(&c.message)) text = json->dump();
        EXPECT_EQ(channel_delivery(c.message, text), c.expected) << text.size();
    }
}

TEST(ChannelDataQueue, HandsEachMessageOutOnceAndOnlyToItsWindow) {
    ChannelDataQueue queue;
    const std::uint32_t first = queue.push("main", Payload{Json("one")});
    const std::uint32_t second = queue.push("main", Payload{Bytes{1, 2}});
    EXPECT_NE(first, second);
    EXPECT_EQ(queue.take(second, "other"), std::nullopt);  // another window's page
    EXPECT_EQ(queue.take(second, "main"), (std::optional<Payload>{Payload{Bytes{1, 2}}}));
    EXPECT_EQ(queue.take(second, "main"), std::nullopt);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.take(first, "main"), (std::optional<Payload>{Payload{Json("one")}}));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ChannelDataQueue, IdsComeFromOneCounterForTheProcess) {
    ChannelDataQueue a;
    ChannelDataQueue b;
    const std::uint32_t first = a.push("main", Payload{Json(1)});
    const std::uint32_t second = b.push("main", Payload{Json(2)});
    EXPECT_EQ(second, first + 1);
}

TEST_F(Channels, SendsEachFormWithIndexesFromZeroThenTheEnd) {
    Channel channel = channel_from("__CHANNEL__:3000000000");
    Channel copy = channel;  // shares the counter
    channel.send(Payload{Json{{"n", 1}}});
    copy.send(Payload{Bytes{0, 255}});
    channel.send(Payload{json_of_length(8192)});
    channel.close();
    ASSERT_EQ(evaluated().size(), 4u);
    EXPECT_EQ(evaluated()[0], R"(window.__tessikBridge.runCallback(3000000000, { message: {"n":1}, index: 0 }))");
    EXPECT_EQ(evaluated()[1],
              "window.__tessikBridge.runCallback(3000000000, { message: new Uint8Array([0,255]).buffer, index: 1 })");
    ASSERT_EQ(queue->size(), 1u);
    const std::string& script = evaluated()[2];
    EXPECT_EQ(script.find("window.__tessikBridge.invoke(\"plugin:__channel__|fetch\", null, { headers: { "
                         "\"Tessik-Channel-Id\": \""),
              0u)
        << script;
    EXPECT_NE(script.find("runCallback(3000000000, { message: response, index: 2 })).catch(console.error);"),
              std::string::npos);
    EXPECT_EQ(evaluated()[3], "window.__tessikBridge.runCallback(3000000000, { end: true, index: 3 })");

    // The data id the script names is the one the fetch takes out.
    const auto start = script.find("Tessik-Channel-Id\": \"") + 21;
    const std::string data_id = script.substr(start, script.find('"', start) - start);
    auto fetched = fetch({{"tessik-channel-id", data_id}});
    ASSERT_TRUE(fetched) << fetched.error().message;
    EXPECT_EQ(*fetched, Payload{json_of_length(8192)});
    EXPECT_EQ(fetch({{"Tessik-Channel-Id", data_id}}).error().message, "data not found");
}

TEST_F(Channels, LargeRawMessagesAreFetchedAsBytes) {
    Channel channel = channel_from("__CHANNEL__:1");
    channel.send(Payload{Bytes(1024, 9)});
    ASSERT_EQ(queue->size(), 1u);
    const std::string& script = evaluated().back();
    const auto start = script.find("Tessik-Channel-Id\": \"") + 21;
    auto fetched = fetch({{"Tessik-Channel-Id", script.substr(start, script.find('"', start) - start)}});
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, Payload{Bytes(1024, 9)});
}

TEST_F(Channels, FetchFailures) {
    const std::uint32_t queued = queue->push("main", Payload{Json("kept")});
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::string window;
        const char* error;
    };
    const Case cases[] = {
        {{}, "main", "missing channel id header"},
        {{{"X-Other", "1"}}, "main", "missing channel id header"},
        {{{"Tessik-Channel-Id", std::to_string(queued + 1000)}}, "main", "data not found"},
        {{{"Tessik-Channel-Id", "not a number"}}, "main", "data not found"},
        {{{"Tessik-Channel-Id", ""}}, "main", "data not found"},
        {{{"Tessik-Channel-Id", std::to_string(queued)}}, "other", "data not found"},
    };
    for (const auto& c : cases) {
        auto result = fetch(c.headers, c.window);
        ASSERT_FALSE(result) << c.error;
        EXPECT_EQ(result.error().message, c.error);
    }
    EXPECT_EQ(queue->size(), 1u);  // the failed fetches took nothing
}

TEST_F(Channels, ArgumentMustBeAChannelReference) {
    const char* bad[] = {"3", "__CHANNEL__:", "__CHANNEL__:-1", "__CHANNEL__:4294967296", "__CHANNEL__:1x",
                         "__channel__:1"};
    for (const char* argument : bad) {
        InvokeRequest call = request({{"onEvent", argument}});
        call.command = "stream";
        CommandContext context(call, shell);
        auto channel = Channel::from_argument(context, "onEvent", queue);
        ASSERT_FALSE(channel) << argument;
        EXPECT_EQ(channel.error().message.rfind("invalid args `onEvent` for command `stream`: ", 0), 0u)
            << channel.error().message;
    }
    InvokeRequest call = request(Json::object());
    call.command = "stream";
    CommandContext context(call, shell);
    EXPECT_EQ(Channel::from_argument(context, "onEvent", queue).error().message,
              "command stream missing required key onEvent");
}

}  // namespace tessik::bridge
