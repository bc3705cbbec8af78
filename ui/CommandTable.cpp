/*
 * Holds the command set as constant data and hands it out through read-only spans; no command is
 * carried out here. The menu and toolbar lists name a command only by its id, and its text,
 * handler, enabling rule, picture and undo kind stand in the row of kCommands with that id. A new
 * command therefore needs one row there and its id in each list that shows it. Rows are filled by
 * position in the member order of CommandInfo; a row that ends after its update rule gets the
 * default UndoInfo, which is UndoKind::None.
 */
#include "CommandTable.h"

#include "CMainFrame.h"
#include "CTessarel4App.h"
#include "CTessarel4View.h"
#include "CommandIds.h"

namespace {

// A command that changes the grid or the window waits while the grid runs (OnUpdateGeneral);
// the run itself and the input states stay available.
// A row with an UndoInfo is one step of the undo history; Evolution Infinity's run and mouse
// strokes are recorded by the view where they start and end.
const CommandInfo kCommands[] = {
    { ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Ctrl+Z; Alt+Backspace", "Undo the last change\nUndo", -1,
        &CTessarel4View::OnEditUndo, &CTessarel4View::OnUpdateEditUndo },
    { ID_EDIT_REDO, "&Redo\tCtrl+Shift+Z", "Ctrl+Shift+Z; Ctrl+Y", "Redo the last change undone\nRedo", -1,
        &CTessarel4View::OnEditRedo, &CTessarel4View::OnUpdateEditRedo },
    { ID_FILE_NEW, "&New\tCtrl+N", "Ctrl+N", "Create a new document\nNew", 0, &CTessarel4App::OnFileNew,
        &CTessarel4View::OnUpdateGeneral, { UndoKind::Grid, "New" } },
    { ID_FILE_OPEN, "&Open...\tCtrl+O", "Ctrl+O", "Open an existing document\nOpen", 1,
        &CTessarel4App::OnFileOpen, &CTessarel4View::OnUpdateGeneral, { UndoKind::Grid, "Open" } },
    { ID_FILE_SAVE, "&Save\tCtrl+S", "Ctrl+S", "Save the active document\nSave", 2, &CMainFrame::OnFileSave,
        &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_SAVE_AS, "Save &As...", nullptr, "Save the active document with a new name\nSave As", -1,
        &CMainFrame::OnFileSaveAs, &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_EXPORT, "&Export", nullptr, "Export Tessarel Grid Data\nExport", -1,
        &CTessarel4View::OnFileExport, &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_IMPORT, "&Import", nullptr, "Import Tessarel Grid Data\nImport", -1,
        &CTessarel4View::OnFileImport, &CTessarel4View::OnUpdateGeneral, { UndoKind::Grid, "Import" } },
    { ID_FILE_PATTERN_INFO, "Pattern In&fo...", nullptr,
        "Show the pattern's name, author and comments\nPattern Info", -1, &CMainFrame::OnFilePatternInfo,
        &CTessarel4View::OnUpdateGeneral },
    { ID_APP_EXIT, "E&xit", nullptr, "Quit the application; prompts to save documents\nExit", -1,
        &CTessarel4App::OnAppExit, nullptr },
    // Shortcuts after the first are alternatives, separated by "; ".
    { ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A", "Ctrl+A", "Select the whole grid\nSelect All", -1,
        &CTessarel4View::OnEditSelectAll, &CTessarel4View::OnUpdateGeneral },
    { ID_EDIT_REMOVESELECTION, "R&emove Selection\tEsc", "Esc",
        "Remove the selection, or cancel the floating paste\nRemove Selection", -1,
        &CTessarel4View::OnEditRemoveSelection, &CTessarel4View::OnUpdateRemoveSelection },
    { ID_EDIT_CUT, "Cu&t\tCtrl+X", "Ctrl+X; Shift+Del",
        "Copy the selection (or the grid) to the clipboard and clear it\nCut", -1, &CTessarel4View::OnEditCut,
        &CTessarel4View::OnUpdateGeneral, { UndoKind::Area, "Cut" } },
    { ID_EDIT_COPY, "&Copy\tCtrl+C", "Ctrl+C; Ctrl+Ins",
        "Copy the selection (or the grid) to the clipboard\nCopy", -1, &CTessarel4View::OnEditCopy,
        &CTessarel4View::OnUpdateGeneral },
    { ID_EDIT_PASTE, "&Paste\tCtrl+V", "Ctrl+V; Shift+Ins",
        "Paste the clipboard's pattern where the next click puts it\nPaste", -1, &CTessarel4View::OnEditPaste,
        &CTessarel4View::OnUpdateGeneral },
    { ID_EDIT_CLEAR, "C&lear\tDel", "Del", "Empty the selected cells\nClear", -1,
        &CTessarel4View::OnEditClear, &CTessarel4View::OnUpdateSelection, { UndoKind::Area, "Clear" } },
    { ID_EDIT_CLEAROUTSIDE, "Clear Out&side", nullptr,
        "Empty every cell outside the selection\nClear Outside", -1, &CTessarel4View::OnEditClearOutside,
        &CTessarel4View::OnUpdateSelection, { UndoKind::Grid, "Clear Outside" } },
    { ID_EDIT_FILLRANDOM, "Fill Ran&dom...", nullptr, "Fill the selection at random\nFill Random", -1,
        &CTessarel4View::OnEditFillRandom, &CTessarel4View::OnUpdateSelection,
        { UndoKind::Area, "Fill Random" } },
    { ID_EDIT_FLIPLR, "&Flip Left-Right", nullptr,
        "Mirror the selection or the paste left and right\nFlip LR", -1, &CTessarel4View::OnEditFlipLR,
        &CTessarel4View::OnUpdateSelectionOrPaste,
        { .kind = UndoKind::Area, .label = "Flip", .bPasteFirst = true } },
    { ID_EDIT_FLIPUD, "Flip &Up-Down", nullptr, "Mirror the selection or the paste up and down\nFlip UD", -1,
        &CTessarel4View::OnEditFlipUD, &CTessarel4View::OnUpdateSelectionOrPaste,
        { .kind = UndoKind::Area, .label = "Flip", .bPasteFirst = true } },
    { ID_EDIT_ROTATELEFT, "&Rotate Left", nullptr,
        "Turn the selection or the paste anticlockwise\nRotate Left", -1, &CTessarel4View::OnEditRotateLeft,
        &CTessarel4View::OnUpdateSelectionOrPaste,
        { .kind = UndoKind::Grid, .label = "Rotate", .bPasteFirst = true } },
    { ID_EDIT_ROTATERIGHT, "Rotate Ri&ght", nullptr,
        "Turn the selection or the paste clockwise\nRotate Right", -1, &CTessarel4View::OnEditRotateRight,
        &CTessarel4View::OnUpdateSelectionOrPaste,
        { .kind = UndoKind::Grid, .label = "Rotate", .bPasteFirst = true } },
    { ID_EDIT_SHRINKSELECTION, "S&hrink Selection", nullptr,
        "Shrink the selection to its live cells\nShrink Selection", -1,
        &CTessarel4View::OnEditShrinkSelection, &CTessarel4View::OnUpdateSelection },
    { ID_EDIT_PASTEMODE_COPY, "Paste Mode Cop&y", nullptr, "Pasted cells replace the cells below\nCopy", -1,
        &CTessarel4View::OnEditPasteModeCopy, &CTessarel4View::OnUpdatePasteMode },
    { ID_EDIT_PASTEMODE_OR, "Paste Mode &Or", nullptr, "Pasted cells are added to the cells below\nOr", -1,
        &CTessarel4View::OnEditPasteModeOr, &CTessarel4View::OnUpdatePasteMode },
    { ID_EDIT_PASTEMODE_XOR, "Paste Mode &Xor", nullptr, "Pasted cells toggle the cells below\nXor", -1,
        &CTessarel4View::OnEditPasteModeXor, &CTessarel4View::OnUpdatePasteMode },
    { ID_EDIT_PASTEMODE_AND, "Paste Mode A&nd", nullptr, "Only the cells below pasted cells stay\nAnd", -1,
        &CTessarel4View::OnEditPasteModeAnd, &CTessarel4View::OnUpdatePasteMode },
    { ID_TEMP_SAVE, "&Save", nullptr, "Grid Data Temporary Save\nSave", -1, &CTessarel4View::OnTempSave,
        &CTessarel4View::OnUpdateGeneral },
    { ID_TEMP_LOAD, "&Load", nullptr, "Load Temporary Saved Grid Data\nLoad", -1, &CTessarel4View::OnTempLoad,
        &CTessarel4View::OnUpdateTempLoad, { UndoKind::Grid, "Temporary Load" } },
    { ID_OP_TURNLEFT, "Turn &Left", nullptr, "Turn Grid Left\nTurn Left", -1, &CTessarel4View::OnOpTurnLeft,
        &CTessarel4View::OnUpdateGeneral, { UndoKind::Inverse, "Turn Left", GridOp::TurnLeft } },
    { ID_OP_TURNRIGHT, "Turn &Right", nullptr, "Turn Grid Right\nTurn Right", -1,
        &CTessarel4View::OnOpTurnRight, &CTessarel4View::OnUpdateGeneral,
        { UndoKind::Inverse, "Turn Right", GridOp::TurnRight } },
    { ID_OP_REVERSELR, "Reverse LR", nullptr, "Reverse Grid Left and Right\nReverseLR", -1,
        &CTessarel4View::OnOpReverseLR, &CTessarel4View::OnUpdateGeneral,
        { UndoKind::Inverse, "Reverse LR", GridOp::ReverseLR } },
    { ID_OP_REVERSEUD, "Reverse UD", nullptr, "Reverse Grid Up and Down\nReverseUD", -1,
        &CTessarel4View::OnOpReverseUD, &CTessarel4View::OnUpdateGeneral,
        { UndoKind::Inverse, "Reverse UD", GridOp::ReverseUD } },
    { ID_OP_MOVE, "&Move", nullptr, "Move Grid\nMove", -1, &CTessarel4View::OnOpMove,
        &CTessarel4View::OnUpdateGeneral, { UndoKind::Move, "Move" } },
    { ID_INPUT_LIFE, "&Life", nullptr, "Select Input Life\nLife", 3, &CTessarel4View::OnInputLife,
        &CTessarel4View::OnUpdateInputLife },
    { ID_INPUT_WALL, "&Wall", nullptr, "Select Input Wall\nWall", 4, &CTessarel4View::OnInputWall,
        &CTessarel4View::OnUpdateInputWall },
    { ID_INPUT_WALLLIFE, "W&all Life", nullptr, "Select Input Wall Life\nWall Life", 5,
        &CTessarel4View::OnInputWallLife, &CTessarel4View::OnUpdateInputWallLife },
    { ID_INPUT_SELECT, "&Select", nullptr, "Select Cells with the Left Button\nSelect", -1,
        &CTessarel4View::OnInputSelect, &CTessarel4View::OnUpdateInputSelect },
    { ID_INPUT_RANDOM, "Input &Random", nullptr, "Input Life Random\nInput Random", -1,
        &CTessarel4View::OnInputRandom, &CTessarel4View::OnUpdateGeneral,
        { UndoKind::Grid, "Input Random" } },
    { ID_EVOLUTION_1, "&Evolution 1", "Space", "Life Evoluve 1 Generation\n1", 6,
        &CTessarel4View::OnEvolution1, &CTessarel4View::OnUpdateGeneral, { UndoKind::Grid, "Evolution" } },
    { ID_EVOLUTION_N, "Evolution &N", "Tab", "Life Evoluve N Generations\nN", 7,
        &CTessarel4View::OnEvolutionN, &CTessarel4View::OnUpdateGeneral, { UndoKind::Grid, "Evolution" } },
    { ID_EVOLUTION_INFINITY, "Evolution &Infinity", "Return", "Continue Life Evoluve Infinity\nInfinity", 8,
        &CTessarel4View::OnEvolutionInfinity, &CTessarel4View::OnUpdateEvolutionInfinity },
    // Run insight: the speed changes while the grid runs; Stop When Settled is read by each tick.
    { ID_RUN_FASTER, "Run &Faster", "+; Shift++; Num++",
        "Run faster: the next Play Speed, then more generations per tick\nFaster", -1,
        &CTessarel4View::OnRunFaster, &CTessarel4View::OnUpdateRunSpeed },
    { ID_RUN_SLOWER, "Run S&lower", "-; Num+-",
        "Run slower: fewer generations per tick, then the next Play Speed\nSlower", -1,
        &CTessarel4View::OnRunSlower, &CTessarel4View::OnUpdateRunSpeed },
    { ID_EVOLUTION_STOPSETTLED, "Stop When &Settled", nullptr,
        "Stop Evolution Infinity when the grid is empty, still or periodic\nStop When Settled", -1,
        &CTessarel4View::OnStopWhenSettled, &CTessarel4View::OnUpdateStopWhenSettled },
    { ID_EVOLUTION_GOTO, "&Go To Generation...", "Ctrl+G", "Run the grid to a generation\nGo To Generation",
        -1, &CTessarel4View::OnGoToGeneration, &CTessarel4View::OnUpdateGeneral,
        { UndoKind::Grid, "Go To Generation" } },
    { ID_EVOLUTION_IDENTIFY, "I&dentify", nullptr, "Tell what the pattern of the grid is\nIdentify", -1,
        &CTessarel4View::OnIdentify, &CTessarel4View::OnUpdateGeneral },
    { ID_VIEW_POPULATION_GRAPH, "&Population Graph", nullptr,
        "Show or hide the graph of population, births and deaths\nPopulation Graph", -1,
        &CMainFrame::OnViewPopulationGraph, &CTessarel4View::OnUpdatePopulationGraph },
    { ID_PROPERTY, "&Property", nullptr, "Property\nProperty", -1, &CTessarel4View::OnProperty,
        &CTessarel4View::OnUpdateGeneral, { UndoKind::Grid, "Property" } },
    { ID_VIEW_TOOLBAR, "&Toolbar", nullptr, "Show or hide the toolbar\nToggle ToolBar", -1,
        &CMainFrame::OnViewToolbar, &CTessarel4View::OnUpdateGeneral },
    { ID_VIEW_STATUS_BAR, "&Status Bar", nullptr, "Show or hide the status bar\nToggle StatusBar", -1,
        &CMainFrame::OnViewStatusBar, &CTessarel4View::OnUpdateGeneral },
    { ID_VIEW_RESIZEFIT, "&Resize Fit", nullptr, "Resize Grid to Fit Window\nResize Fit", -1,
        &CTessarel4View::OnViewResizeFit, &CTessarel4View::OnUpdateGeneral,
        { UndoKind::Grid, "Resize Fit" } },
    // The zooms change only the view: available while the grid runs.
    { ID_VIEW_ZOOMIN, "Zoom &In\tCtrl++", "Ctrl++; Ctrl+=; ]", "Show the cells larger\nZoom In", -1,
        &CTessarel4View::OnViewZoomIn, nullptr },
    { ID_VIEW_ZOOMOUT, "Zoom &Out\tCtrl+-", "Ctrl+-; [", "Show the cells smaller\nZoom Out", -1,
        &CTessarel4View::OnViewZoomOut, nullptr },
    { ID_VIEW_ZOOMGRID, "Zoom to &Grid\tShift+F", "Shift+F", "Fit the whole grid in the window\nZoom to Grid",
        -1, &CTessarel4View::OnViewZoomGrid, nullptr },
    { ID_VIEW_ZOOMPATTERN, "Zoom to &Pattern\tF", "F", "Fit the live cells in the window\nZoom to Pattern",
        -1, &CTessarel4View::OnViewZoomPattern, nullptr },
    { ID_HELP_SHORTCUTS, "&Keyboard Shortcuts", nullptr, "List the keyboard shortcuts\nKeyboard Shortcuts",
        -1, &CMainFrame::OnHelpShortcuts, nullptr },
    { ID_APP_ABOUT, "&About Tessarel", nullptr,
        "Display program information, version number and copyright\nAbout", 9, &CTessarel4App::OnAppAbout,
        &CTessarel4View::OnUpdateGeneral },
};

// Three objects share the work of this menu: the application takes New, Open and Exit, the frame
// Save, Save As and Pattern Info, the view Export and Import. The variant in a row picks the class
// from the type of the member pointer, so a handler moved between these classes needs only a new
// pointer there. Exit has a null update rule and so stays enabled while the grid runs.
constexpr int kFileMenu[] = { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_FILE_EXPORT,
    ID_FILE_IMPORT, 0, ID_FILE_PATTERN_INFO, 0, ID_APP_EXIT };
// The undo kinds in these rows follow the cells that can change. Cut, Clear, Fill Random and the
// flips stay within the copied area, so Area is enough, while Clear Outside changes cells beyond
// it and needs Grid. The rotations need Grid as well: a block 5 wide and 3 high becomes 3 wide and
// 5 high, and so reaches cells that a copy of the old area would not hold. Paste carries no undo
// kind because the cells are put down only by a later click.
constexpr int kEditMenu[] = { ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_SELECT_ALL, ID_EDIT_REMOVESELECTION, 0,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_CLEAROUTSIDE, ID_EDIT_FILLRANDOM, 0,
    ID_EDIT_FLIPLR, ID_EDIT_FLIPUD, ID_EDIT_ROTATELEFT, ID_EDIT_ROTATERIGHT, 0, ID_EDIT_SHRINKSELECTION, 0,
    ID_EDIT_PASTEMODE_COPY, ID_EDIT_PASTEMODE_OR, ID_EDIT_PASTEMODE_XOR, ID_EDIT_PASTEMODE_AND };
// Load overwrites the grid, so its row has an undo step and an enabling rule of its own; Save
// leaves the grid alone and has neither. The menu text "&Save" also occurs in the File menu, so
// commands must be told apart by id, not by text.
constexpr int kTemporaryMenu[] = { ID_TEMP_SAVE, ID_TEMP_LOAD };
// The turns and reversals copy no cells for undo: Turn Left is undone by Turn Right, and a
// reversal by doing it again. The GridOp in the row must therefore match what the handler does, or
// undo would apply the wrong inverse. Move has its own kind, as its inverse is exact only on some
// topologies.
constexpr int kOperationMenu[]
    = { ID_OP_TURNLEFT, ID_OP_TURNRIGHT, 0, ID_OP_REVERSELR, ID_OP_REVERSEUD, 0, ID_OP_MOVE };
// The entries before the separator choose what the mouse puts in or does; they change no cell, so
// their rows have no undo step, and each has its own update rule. Input Random changes the grid at
// once, which is why it has a Grid step and waits while the grid runs.
constexpr int kInputMenu[]
    = { ID_INPUT_LIFE, ID_INPUT_WALL, ID_INPUT_WALLLIFE, ID_INPUT_SELECT, 0, ID_INPUT_RANDOM };
// Evolution 1, Evolution N and Go To Generation finish their change within one command and are
// undone as Grid. Evolution Infinity has no undo kind here because its change goes on after the
// handler returns. The two speed commands and Stop When Settled have their own update rules
// instead of OnUpdateGeneral, since they must stay usable during a run.
constexpr int kEvolutionMenu[] = { ID_EVOLUTION_1, ID_EVOLUTION_N, ID_EVOLUTION_INFINITY, 0, ID_RUN_FASTER,
    ID_RUN_SLOWER, ID_EVOLUTION_STOPSETTLED, 0, ID_EVOLUTION_GOTO, ID_EVOLUTION_IDENTIFY };
// A menu of one command still needs an array, since MenuInfo refers to its ids through a span. The
// command is undone as Grid because it can change the settings; a cancelled dialog leaves no step.
constexpr int kPropertyMenu[] = { ID_PROPERTY };
// Resize Fit is the one entry here with an undo step, as it changes the grid itself and not just
// how it is shown. Zoom In shows how a shortcut string is read: "Ctrl++; Ctrl+=; ]" gives three
// keys, of which the menu shows the first. That key is written again after the tab in the menu
// text, so a change of shortcut has to be made in both places.
constexpr int kViewMenu[] = { ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_RESIZEFIT, 0, ID_VIEW_ZOOMIN,
    ID_VIEW_ZOOMOUT, ID_VIEW_ZOOMGRID, ID_VIEW_ZOOMPATTERN, 0, ID_VIEW_POPULATION_GRAPH };
// Keyboard Shortcuts has a null update rule and is always enabled, while About follows
// OnUpdateGeneral and waits for a run to end.
constexpr int kHelpMenu[] = { ID_HELP_SHORTCUTS, 0, ID_APP_ABOUT };

// Each entry turns its id array into a span, which takes the length from the array, so ids can be
// added or removed without keeping a count. The span only points at the array: the lists must stay
// at namespace scope and be declared above this table.
const MenuInfo kMenus[] = {
    { "&File", kFileMenu },
    { "&Edit", kEditMenu },
    { "&Temporary", kTemporaryMenu },
    { "&Operation", kOperationMenu },
    { "&Input", kInputMenu },
    { "&Evolution", kEvolutionMenu },
    { "&Property", kPropertyMenu },
    { "&View", kViewMenu },
    { "&Help", kHelpMenu },
};

// Every command listed here needs a row with an image index of 0 or more. The pictures 0 to 9 are
// used once each and rise from left to right, from New at 0 to About at 9, so a new button needs a
// new picture in the strip and a larger kToolbarImageCount.
constexpr int kToolbar[] = { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_INPUT_LIFE, ID_INPUT_WALL,
    ID_INPUT_WALLLIFE, 0, ID_EVOLUTION_1, ID_EVOLUTION_N, ID_EVOLUTION_INFINITY, 0, ID_APP_ABOUT };

} // namespace

// The rows have static storage, so a caller may keep the span or a pointer to a row for the whole
// run. There is no lookup by id; a caller that needs one row has to search for it.
std::span<const CommandInfo> Commands() { return kCommands; }

// Reading a menu takes two steps: an entry gives the ids, and each id other than 0 leads to a row
// of Commands().
std::span<const MenuInfo> Menus() { return kMenus; }

// A position in this list is not an image index, because separators count as entries: Life is
// entry 4 but picture 3. The index has to come from the command's row.
std::span<const int> ToolbarButtons() { return kToolbar; }
