// Every command of the menu bar and the toolbar, once: id, menu text, shortcut, prompt
// ("status-bar message\ntooltip") and toolbar image index. The main frame builds its actions,
// menus and toolbar from these tables.
#pragma once

#include <span>

struct CommandInfo {
    int id;
    const char* text; // menu text with mnemonic and, after a tab, the shortcut text
    const char* shortcut; // key sequence in portable form, or nullptr
    const char* prompt;
    int image; // index in the toolbar strip, or -1
};

struct MenuInfo {
    const char* title;
    std::span<const int> items; // command ids; 0 is a separator
};

std::span<const CommandInfo> Commands();
std::span<const MenuInfo> Menus();
// Toolbar buttons left to right; 0 is a separator.
std::span<const int> ToolbarButtons();
