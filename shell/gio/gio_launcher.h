#pragma once

#include "shell/desktop.h"

namespace tessik::shell::gio {

// Opens through GIO, as GTK applications do: the default handler of the
// URL's scheme or of the file's content type, or a program by its desktop
// entry "<program>.desktop". GIO starts the handler and returns without
// waiting for it, so this never blocks on a browser that stays open.
class GioLauncher final : public Launcher {
public:
    Status open(const std::string& target, const std::optional<std::string>& program) override;
};

}  // namespace tessik::shell::gio
