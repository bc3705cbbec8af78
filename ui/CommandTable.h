// Every command of the menu bar and the toolbar, once: id, menu text, shortcut, prompt
// ("status-bar message\ntooltip"), toolbar image index, the handler that carries it out and
// the view's rule that enables and checks it. The main frame builds its actions, menus and
// toolbar from these tables and connects each action to its row's handler.
#pragma once

#include <span>
#include <variant>

class CCmdUI;
class CMainFrame;
class CTessarel4App;
class CTessarel4View;

// The member of the object that handles the command: the view (the grid and its settings),
// the frame (its bars and the document's Save), or the application (New, Open, Exit, About).
using CommandHandler
    = std::variant<void (CTessarel4View::*)(), void (CMainFrame::*)(), void (CTessarel4App::*)()>;
// Enables (and checks) the command from the view's state; null: always enabled.
using CommandUpdate = void (CTessarel4View::*)(CCmdUI&) const;

struct CommandInfo {
    int id;
    const char* text; // menu text with mnemonic and, after a tab, the shortcut text
    const char* shortcut; // key sequence in portable form ("; " between alternatives), or nullptr
    const char* prompt;
    int image; // index in the toolbar strip, or -1
    CommandHandler handler;
    CommandUpdate update;
};

struct MenuInfo {
    const char* title;
    std::span<const int> items; // command ids; 0 is a separator
};

std::span<const CommandInfo> Commands();
std::span<const MenuInfo> Menus();
// Toolbar buttons left to right; 0 is a separator.
std::span<const int> ToolbarButtons();
