#include <gtest/gtest.h>

#include "shell/macos/launch_agent.h"
#include "shell/xdg_autostart.h"

namespace tessik::shell {
namespace {

const LoginEntry shipped{"Tessik", "/opt/Tessik/tessik", {"--at-login"}};

TEST(LaunchAgentPlist, IsTheAgentFileByteForByte) {
    EXPECT_EQ(macos::launch_agent_plist(shipped),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "  <dict>\n"
              "  <key>Label</key>\n"
              "  <string>Tessik</string>\n"
              "  <key>AssociatedBundleIdentifiers</key>\n"
              "  <array></array>\n"
              "  <key>ProgramArguments</key>\n"
              "  <array><string>/opt/Tessik/tessik</string><string>--at-login</string></array>\n"
              "  <key>RunAtLoad</key>\n"
              "  <true/>\n"
              "  </dict>\n"
              "</plist>");
}

TEST(LaunchAgentPlist, EscapesMarkupInEveryValue) {
    const LoginEntry entry{"A&B", "/Apps/<R&D>/tessik", {"x>y", "'\"quotes stay\"'"}};
    const std::string text = macos::launch_agent_plist(entry);
    EXPECT_NE(text.find("  <string>A&amp;B</string>\n"), std::string::npos);
    EXPECT_NE(text.find("  <array><string>/Apps/&lt;R&amp;D&gt;/tessik</string><string>x&gt;y</string>"
                        "<string>'\"quotes stay\"'</string></array>\n"),
              std::string::npos);
}

TEST(XdgAutostartEntry, RunsTheProgramWithItsArguments) {
    EXPECT_EQ(xdg_autostart_entry(shipped),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Tessik\n"
              "Exec=/opt/Tessik/tessik --at-login\n"
              "X-GNOME-Autostart-enabled=true\n");
}

TEST(XdgAutostartEntry, QuotesAndEscapesExecArguments) {
    struct Case {
        const char* argument;
        const char* exec_text;  // as it stands in the file
    };
    const Case cases[] = {
        {"plain-word", "plain-word"},
        // A reserved character quotes the whole argument.
        {"two words", "\"two words\""},
        {"semi;colon", "\"semi;colon\""},
        {"~home", "\"~home\""},
        // Inside quotes '"', '`' and '$' take a backslash, which the string
        // escape of the value then doubles, as it does every backslash.
        {"say \"hi\"", "\"say \\\\\"hi\\\\\"\""},
        {"$HOME`x`", "\"\\\\$HOME\\\\`x\\\\`\""},
        {"back\\slash", "\"back\\\\\\\\slash\""},
        // A percent sign is never a field code.
        {"100%", "100%%"},
        {"%u", "%%u"},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string text = xdg_autostart_entry({"Tessik", "/bin/prog", {c.argument}});
        EXPECT_NE(text.find("\nExec=/bin/prog " + std::string(c.exec_text) + "\n"), std::string::npos) << text;
    }
}

TEST(XdgAutostartEntry, EscapesTheNameAsAStringValue) {
    EXPECT_NE(xdg_autostart_entry({" Back\\slash", "/bin/prog", {}}).find("\nName=\\sBack\\\\slash\n"),
              std::string::npos);
}

TEST(XdgAutostartSwitchedOff, OnlyTheSwitchesOfTheMainGroupCount) {
    struct Case {
        const char* text;
        bool off;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=x\nX-GNOME-Autostart-enabled=true\n", false},
        {"[Desktop Entry]\nHidden=true\n", true},
        {"[Desktop Entry]\nHidden = true\n", true},
        {"[Desktop Entry]\nHidden=1\n", true},
        {"[Desktop Entry]\nHidden=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", true},
        {"[Desktop Entry]\r\nX-GNOME-Autostart-enabled=0\r\n", true},
        // GLib reads a boolean that is neither true nor false as false.
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=yes\n", true},
        {"[Desktop Entry]\nHidden=yes\n", false},
        // The last value of a key counts, over every part of the group.
        {"[Desktop Entry]\nHidden=true\nHidden=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n[Other]\n[Desktop Entry]\n"
         "X-GNOME-Autostart-enabled=true\n", false},
        // Blank is what GLib takes as blank, which a vertical tab is not.
        {"[Desktop Entry]\nHidden\f=\ttrue\f\n", true},
        {"[Desktop Entry]\nHidden\v = true\n", false},
        {"[Desktop Entry]\nHidden=\vtrue\n", false},
        // A different key, a localised one, another group: none switch it off.
        {"[Desktop Entry]\nNoHidden=true\n", false},
        {"[Desktop Entry]\nHidden[de]=true\n", false},
        {"[Desktop Entry]\nExec=x\n[Desktop Action quit]\nHidden=true\n", false},
        {"# Hidden=true\n[Desktop Entry]\n", false},
        {"", false},
        {"not an entry at all", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xdg_autostart_switched_off(c.text), c.off);
    }
}

}  // namespace
}  // namespace tessik::shell
