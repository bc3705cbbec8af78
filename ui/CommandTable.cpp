#include "CommandTable.h"

#include "CMainFrame.h"
#include "CTessarel4App.h"
#include "CTessarel4View.h"
#include "CommandIds.h"

namespace {

// A command that changes the grid or the window waits while the grid runs (OnUpdateGeneral);
// the run itself and the input states stay available.
const CommandInfo kCommands[] = {
    { ID_FILE_NEW, "&New\tCtrl+N", "Ctrl+N", "Create a new document\nNew", 0, &CTessarel4App::OnFileNew,
        &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_OPEN, "&Open...\tCtrl+O", "Ctrl+O", "Open an existing document\nOpen", 1,
        &CTessarel4App::OnFileOpen, &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_SAVE, "&Save\tCtrl+S", "Ctrl+S", "Save the active document\nSave", 2, &CMainFrame::OnFileSave,
        &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_SAVE_AS, "Save &As...", nullptr, "Save the active document with a new name\nSave As", -1,
        &CMainFrame::OnFileSaveAs, &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_EXPORT, "&Export", nullptr, "Export Tessarel Grid Data\nExport", -1,
        &CTessarel4View::OnFileExport, &CTessarel4View::OnUpdateGeneral },
    { ID_FILE_IMPORT, "&Import", nullptr, "Import Tessarel Grid Data\nImport", -1,
        &CTessarel4View::OnFileImport, &CTessarel4View::OnUpdateGeneral },
    { ID_APP_EXIT, "E&xit", nullptr, "Quit the application; prompts to save documents\nExit", -1,
        &CTessarel4App::OnAppExit, nullptr },
    { ID_TEMP_SAVE, "&Save", nullptr, "Grid Data Temporary Save\nSave", -1, &CTessarel4View::OnTempSave,
        &CTessarel4View::OnUpdateGeneral },
    { ID_TEMP_LOAD, "&Load", nullptr, "Load Temporary Saved Grid Data\nLoad", -1, &CTessarel4View::OnTempLoad,
        &CTessarel4View::OnUpdateTempLoad },
    { ID_OP_TURNLEFT, "Turn &Left", nullptr, "Turn Grid Left\nTurn Left", -1, &CTessarel4View::OnOpTurnLeft,
        &CTessarel4View::OnUpdateGeneral },
    { ID_OP_TURNRIGHT, "Turn &Right", nullptr, "Turn Grid Right\nTurn Right", -1,
        &CTessarel4View::OnOpTurnRight, &CTessarel4View::OnUpdateGeneral },
    { ID_OP_REVERSELR, "Reverse LR", nullptr, "Reverse Grid Left and Right\nReverseLR", -1,
        &CTessarel4View::OnOpReverseLR, &CTessarel4View::OnUpdateGeneral },
    { ID_OP_REVERSEUD, "Reverse UD", nullptr, "Reverse Grid Up and Down\nReverseUD", -1,
        &CTessarel4View::OnOpReverseUD, &CTessarel4View::OnUpdateGeneral },
    { ID_OP_MOVE, "&Move", nullptr, "Move Grid\nMove", -1, &CTessarel4View::OnOpMove,
        &CTessarel4View::OnUpdateGeneral },
    { ID_INPUT_LIFE, "&Life", nullptr, "Select Input Life\nLife", 3, &CTessarel4View::OnInputLife,
        &CTessarel4View::OnUpdateInputLife },
    { ID_INPUT_WALL, "&Wall", nullptr, "Select Input Wall\nWall", 4, &CTessarel4View::OnInputWall,
        &CTessarel4View::OnUpdateInputWall },
    { ID_INPUT_WALLLIFE, "W&all Life", nullptr, "Select Input Wall Life\nWall Life", 5,
        &CTessarel4View::OnInputWallLife, &CTessarel4View::OnUpdateInputWallLife },
    { ID_INPUT_RANDOM, "Input &Random", nullptr, "Input Life Random\nInput Random", -1,
        &CTessarel4View::OnInputRandom, &CTessarel4View::OnUpdateGeneral },
    { ID_EVOLUTION_1, "&Evolution 1", "Space", "Life Evoluve 1 Generation\n1", 6,
        &CTessarel4View::OnEvolution1, &CTessarel4View::OnUpdateGeneral },
    { ID_EVOLUTION_N, "Evolution &N", "Tab", "Life Evoluve N Generations\nN", 7,
        &CTessarel4View::OnEvolutionN, &CTessarel4View::OnUpdateGeneral },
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
        -1, &CTessarel4View::OnGoToGeneration, &CTessarel4View::OnUpdateGeneral },
    { ID_EVOLUTION_IDENTIFY, "I&dentify", nullptr, "Tell what the pattern of the grid is\nIdentify", -1,
        &CTessarel4View::OnIdentify, &CTessarel4View::OnUpdateGeneral },
    { ID_VIEW_POPULATION_GRAPH, "&Population Graph", nullptr,
        "Show or hide the graph of population, births and deaths\nPopulation Graph", -1,
        &CMainFrame::OnViewPopulationGraph, &CTessarel4View::OnUpdatePopulationGraph },
    { ID_PROPERTY, "&Property", nullptr, "Property\nProperty", -1, &CTessarel4View::OnProperty,
        &CTessarel4View::OnUpdateGeneral },
    { ID_VIEW_TOOLBAR, "&Toolbar", nullptr, "Show or hide the toolbar\nToggle ToolBar", -1,
        &CMainFrame::OnViewToolbar, &CTessarel4View::OnUpdateGeneral },
    { ID_VIEW_STATUS_BAR, "&Status Bar", nullptr, "Show or hide the status bar\nToggle StatusBar", -1,
        &CMainFrame::OnViewStatusBar, &CTessarel4View::OnUpdateGeneral },
    { ID_VIEW_RESIZEFIT, "&Resize Fit", nullptr, "Resize Grid to Fit Window\nResize Fit", -1,
        &CTessarel4View::OnViewResizeFit, &CTessarel4View::OnUpdateGeneral },
    { ID_APP_ABOUT, "&About Tessarel", nullptr,
        "Display program information, version number and copyright\nAbout", 9, &CTessarel4App::OnAppAbout,
        &CTessarel4View::OnUpdateGeneral },
};

constexpr int kFileMenu[] = { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_FILE_EXPORT,
    ID_FILE_IMPORT, 0, ID_APP_EXIT };
constexpr int kTemporaryMenu[] = { ID_TEMP_SAVE, ID_TEMP_LOAD };
constexpr int kOperationMenu[]
    = { ID_OP_TURNLEFT, ID_OP_TURNRIGHT, 0, ID_OP_REVERSELR, ID_OP_REVERSEUD, 0, ID_OP_MOVE };
constexpr int kInputMenu[] = { ID_INPUT_LIFE, ID_INPUT_WALL, ID_INPUT_WALLLIFE, 0, ID_INPUT_RANDOM };
constexpr int kEvolutionMenu[] = { ID_EVOLUTION_1, ID_EVOLUTION_N, ID_EVOLUTION_INFINITY, 0, ID_RUN_FASTER,
    ID_RUN_SLOWER, ID_EVOLUTION_STOPSETTLED, 0, ID_EVOLUTION_GOTO, ID_EVOLUTION_IDENTIFY };
constexpr int kPropertyMenu[] = { ID_PROPERTY };
constexpr int kViewMenu[]
    = { ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_RESIZEFIT, 0, ID_VIEW_POPULATION_GRAPH };
constexpr int kHelpMenu[] = { ID_APP_ABOUT };

const MenuInfo kMenus[] = {
    { "&File", kFileMenu },
    { "&Temporary", kTemporaryMenu },
    { "&Operation", kOperationMenu },
    { "&Input", kInputMenu },
    { "&Evolution", kEvolutionMenu },
    { "&Property", kPropertyMenu },
    { "&View", kViewMenu },
    { "&Help", kHelpMenu },
};

constexpr int kToolbar[] = { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_INPUT_LIFE, ID_INPUT_WALL,
    ID_INPUT_WALLLIFE, 0, ID_EVOLUTION_1, ID_EVOLUTION_N, ID_EVOLUTION_INFINITY, 0, ID_APP_ABOUT };

} // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

std::span<const MenuInfo> Menus() { return kMenus; }

std::span<const int> ToolbarButtons() { return kToolbar; }
