#pragma once

// The launcher is one of the desktop interfaces.
#include "shell/desktop.h"
