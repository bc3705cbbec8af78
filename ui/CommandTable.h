// Every command of the menu bar and the toolbar, once: id, menu text, shortcut, prompt
// ("status-bar message\ntooltip"), toolbar image index, the handler that carries it out and
// the view's rule that enables and checks it, and how it is undone. The main frame builds its
// actions, menus and toolbar from these tables and connects each action to its row's handler.
#pragma once

#include "CUndoStep.h"

#include <span>
#include <string>
#include <variant>
#include <vector>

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

// How a command that changes the grid is undone; the frame records the step around the
// handler (CTessarel4View::BeginUndoStep, EndUndoStep), so a command gets undo from its row.
enum class UndoKind {
    None, // not a change of the grid or its settings
    Grid, // a compressed copy of the whole grid and its settings, made before; dropped when the
          // handler changed nothing (a dialog cancelled)
    Area, // a compressed copy of the cells of CTessarel4View::UndoArea() (the selection)
    Inverse, // nothing copied: `op` undone by its inverse after the handler ran
    Move, // the inverse Move where that is exact on the grid's topology, else as Grid
};

struct UndoInfo {
    UndoKind kind = UndoKind::None;
    const char* label = nullptr; // the step's name in "Undo <label>"
    GridOp op = GridOp::ReverseLR; // for Inverse
    // The command turns a floating paste instead of the grid when there is one: then the grid
    // is not copied, nothing of it changes.
    bool bPasteFirst = false;
};

struct CommandInfo {
    int id;
    const char* text; // menu text with mnemonic and, after a tab, the shortcut text
    // Key sequences in portable form, several separated by "; " (the first is the one the
    // menu shows), or nullptr.
    const char* shortcut;
    const char* prompt;
    int image; // index in the toolbar strip, or -1
    CommandHandler handler;
    CommandUpdate update;
    UndoInfo undo = {};
};

struct MenuInfo {
    const char* title;
    std::span<const int> items; // command ids; 0 is a separator
};

std::span<const CommandInfo> Commands();
std::span<const MenuInfo> Menus();
// Toolbar buttons left to right; 0 is a separator.
std::span<const int> ToolbarButtons();
