#pragma once

// The program's item in the desktop's status area (the panel's tray): its
// icon, its name, a short menu, and a mark that asks for the user.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/activation.h"
#include "shell/image.h"

namespace tessik::shell {

struct StatusItemEntry {
    std::string label;
    // Runs on the main thread when the user chooses the entry, with what
    // the status area said of the choice.
    std::function<void(const Activation&)> on_choose;
};

struct StatusItemContent {
    // The program's identifier, by which the desktop tells items apart.
    std::string id;
    // The name the desktop shows as the item's title and tooltip.
    std::string title;
    RgbaImage icon;
    // Shown in place of icon while the item asks for the user.
    RgbaImage attention_icon;
    std::vector<StatusItemEntry> menu;
    // The item itself clicked, where the desktop reports that; on the main
    // thread, with the token the status area handed over for it, if any.
    std::function<void(const Activation&)> on_activate;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;

    // From now on the item is shown whenever the desktop has a status area
    // to show it in, including one that appears later. Main thread, once,
    // with the event loop running.
    virtual void start(StatusItemContent content) = 0;
    // Whether a status area has taken the item now. Main thread.
    virtual bool shown() const = 0;
    // Puts up or takes down the item's call for the user. Main thread.
    virtual void set_attention(bool wanted) = 0;
};

}  // namespace tessik::shell
