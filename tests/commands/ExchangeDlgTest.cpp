/*
 * Drives the export and import dialogs as a user would, against real files in a temporary folder,
 * and checks the message box, the file and the grid that result. A typical test fills a grid,
 * builds a dialog on its address, shows it with ShowActive, sets fields by resource number and
 * clicks OK; the click runs to its end before the checks start. A MessageCapture has to be alive
 * before OK is pressed, or the box would block. The file chooser is answered either by a handler
 * that replaces it or, where the real one matters, by a timer-driven helper. Tests with a _data
 * partner run once per row.
 */
#include "CExportDlg.h"
#include "CFileDialog.h"
#include "CImportDlg.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// Three rows of three, with live cells at 1,0 2,1 0,2 1,2 and 2,2. Each row ends in a line feed,
// so on import the text counts as four lines, the last one empty; the heights expected below
// depend on that.
const QByteArray kGlider = ".O.\n..O\nOOO\n";

// Replaces whatever the file held. A failed check here returns only from this helper: the test is
// marked as failed but its next statements still run.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The marker text keeps a file that cannot be opened apart from one that is there but empty, so a
// comparison with expected contents fails visibly.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The live cells, as "x,y" in column order.
QStringList LiveCells(const CCellGrid& grid)
{
    // x is the outer loop, so "10,12" comes before "11,10"; expected lists have to be written in
    // that order. Walls without life are left out, and the kinds of live cell are not told apart.
    QStringList cells;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            if (IsLive(grid.GetCell(x, y)))
                cells << QStringLiteral("%1,%2").arg(x).arg(y);
    return cells;
}

// The dialog works on the caller's grid through the pointer, so the grid must be declared before
// the dialog and outlive it.
std::unique_ptr<CExchangeDlg> MakeExchangeDlg(bool importing, CCellGrid& grid)
{
    if (importing)
        return std::make_unique<CImportDlg>(&grid);
    return std::make_unique<CExportDlg>(&grid);
}

// Types each text into the edit field of its id, in order, then presses OK.
void FillInAndOk(const CExchangeDlg& dlg, std::initializer_list<std::pair<int, QString>> fields)
{
    // Fields that are not listed keep the dialog's defaults. Each id must belong to an edit field,
    // since Edit gives null for anything else and the result is used unchecked.
    for (const auto& [id, text] : fields)
        Edit(dlg, id)->setText(text);
    // click() runs the OK handling before it returns and does not move the focus, so a focus
    // change seen afterwards was made by the dialog.
    Button(dlg, IDOK)->click();
}

// Answers the next real file dialog as a user would: it types a name into the dialog's file
// name field, in the given folder, and presses Enter. A message box that refuses the name is
// recorded and closed, and a dialog still open after the answer is cancelled, so that a test
// never hangs on a modal loop.
class FileDialogUser : public QObject {
public:
    // Must be built before the call that opens the file dialog, because that call does not return
    // until the dialog closes. The timer then fires from within the dialog's own event loop.
    FileDialogUser(const QString& folder, const QString& typed)
        : m_strFolder(folder)
        , m_strTyped(typed)
    {
        // Connecting to a member function pointer needs no slot declaration, which is why this
        // class does without Q_OBJECT.
        connect(&m_timer, &QTimer::timeout, this, &FileDialogUser::Step);
        m_timer.start(10);
    }

    // Set when the first file dialog is found. It tells the test that a real dialog opened, and
    // stops later ticks from typing the name again.
    bool seen = false;
    QStringList nameFilters;
    // Texts of the message boxes met on the way; empty when the typed name was accepted without a
    // question.
    QStringList refusals;

private:
    void Step()
    {
        // A message box raised by the file dialog is the active modal widget while it is up, so it
        // is handled before the dialog beneath it.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            refusals << box->text();
            // Ends the box's loop, which lets the pending key press return. If the file dialog is
            // still up at a later tick, it is rejected below.
            box->done(QMessageBox::Ok);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        // Between typing and the key press the dialog must be left alone, or it would be cancelled
        // before it got its answer. After the press, a dialog that is still active has not
        // accepted the name.
        if (seen) {
            if (m_bPressed)
                dialog->reject();
            return;
        }
        seen = true;
        nameFilters = dialog->nameFilters();
        // The folder is set before the name is typed, so that a bare file name is resolved there
        // and not in the current directory.
        dialog->setDirectory(m_strFolder);
        // Looks up the name field by its object name in Qt's own file dialog. Without such a field
        // nothing can be typed, so the dialog is cancelled rather than left waiting.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            dialog->reject();
            return;
        }
        edit->setText(m_strTyped);
        // Pressed from its own timer: a refusal runs a message box's modal loop inside the key
        // press, and this timer must stay free to close it.
        QTimer::singleShot(0, edit, [this, edit] {
            // Set before the key click, since the click may not return until a refusal box has
            // been closed by another tick.
            m_bPressed = true;
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }

    QString m_strFolder;
    QString m_strTyped;
    bool m_bPressed = false;
    QTimer m_timer;
};

} // namespace

// Qt Test uses one object for the whole run, so the folder in m_dir is shared and files stay from
// one test to the next. Names such as missing.txt and new.txt must therefore never be created by a
// test here.
class ExchangeDlgTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row; a failure here skips the body of that
    // test.
    void init() { QVERIFY(m_dir.isValid()); }

    void exportStartsWithDefaultLetters();
    void exportWholeGrid();
    void exportCutToLiveCells();
    void exportNoDataLeavesFileAlone();
    void fileFailureTellsFixedTextThenReason_data();
    void fileFailureTellsFixedTextThenReason();

    void importStartsWithDefaultMargins();
    void importGlider_data();
    void importGlider();
    void importUnreadableFileLeavesGrid();
    void importRefusesEmptyLife();
    void importWithoutMemoryLeavesGrid();
    void exportThenImportRoundTrip();

    void referencePicksPath();
    void referenceTakesTypedName_data();
    void referenceTakesTypedName();
    void openFormForDocumentsRefusesNewName();
    void enterPressesFocusedButtonElseOk_data();
    void enterPressesFocusedButtonElseOk();

private:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

void ExchangeDlgTest::exportStartsWithDefaultLetters()
{
    CCellGrid grid;
    CExportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Export"));
    QCOMPARE(Edit(dlg, IDC_LIFE_LETTER)->text(), QStringLiteral("O"));
    QCOMPARE(Edit(dlg, IDC_SPACE_LETTER)->text(), QStringLiteral("."));
    QCOMPARE(Edit(dlg, IDC_LIFE_LETTER)->maxLength(), 2);
    QCOMPARE(Edit(dlg, IDC_SPACE_LETTER)->maxLength(), 2);
    QVERIFY(!Button(dlg, IDC_CUT_MARGIN)->isChecked());
    QVERIFY(Edit(dlg, IDC_FILE)->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), Edit(dlg, IDC_FILE));
    // The focus starts on File. Six presses visit the other stops and the seventh comes back to
    // File, so the list checks both the order and the wrap-around.
    QCOMPARE(TabCycle(7),
        (QList<int> {
            IDC_REFERENCE, IDC_CUT_MARGIN, IDC_LIFE_LETTER, IDC_SPACE_LETTER, IDOK, IDCANCEL, IDC_FILE }));
}

void ExchangeDlgTest::exportWholeGrid()
{
    CCellGrid grid;
    grid.Resize(16, 16);
    // A wall without life is written with the space letter, while WallLife counts as live and gets
    // the life letter.
    grid.SetCell(0, 0, Wall);
    grid.SetCell(15, 0, WallLife);
    grid.SetCell(3, 2, Survivor);
    MessageCapture boxes;
    CExportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    FillInAndOk(dlg,
        { { IDC_FILE, Path("whole.txt") }, { IDC_SPACE_LETTER, QStringLiteral("-.") },
            { IDC_LIFE_LETTER, QStringLiteral("#") } });

    QCOMPARE(boxes.texts, QStringList { QStringLiteral("Export Completed.") });
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The letters differ in length on purpose: row 0 is fifteen "-." and one "#", 31 characters
    // before its line feed, while a row without life has 32. Padding or cutting the letters to one
    // width would show up here.
    QByteArray expected;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            expected += (x == 15 && y == 0) || (x == 3 && y == 2) ? "#" : "-.";
        expected += '\n';
    }
    QCOMPARE(ReadFile(Path("whole.txt")), expected);
}

void ExchangeDlgTest::exportCutToLiveCells()
{
    CCellGrid grid;
    // The live cells span x 20 to 22 and y 30 to 32. Taking 20,30 as the origin turns 21,30 into
    // 1,0 and 22,31 into 2,1, which gives exactly the rows of kGlider.
    grid.SetCell(21, 30, Newborn);
    grid.SetCell(22, 31, Newborn);
    grid.SetCell(20, 32, Survivor);
    grid.SetCell(21, 32, WallLife);
    grid.SetCell(22, 32, Newborn);
    grid.SetCell(40, 40, Wall); // not live: outside the cut
    MessageCapture boxes;
    CExportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_FILE)->setText(Path("glider.txt"));
    Button(dlg, IDC_CUT_MARGIN)->click();
    Button(dlg, IDOK)->click();
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("Export Completed.") });
    QCOMPARE(ReadFile(Path("glider.txt")), kGlider);
}

void ExchangeDlgTest::exportNoDataLeavesFileAlone()
{
    WriteFile(Path("keep.txt"), "precious\n");
    CCellGrid grid;
    // The grid holds a wall but no life, so a cut to the live cells has nothing to enclose.
    grid.SetCell(4, 4, Wall);
    // With no file named, nothing to write still comes first.
    for (const QString& path : { Path("keep.txt"), QString() }) {
        MessageCapture boxes;
        CExportDlg dlg(&grid);
        QVERIFY(ShowActive(dlg));
        Edit(dlg, IDC_FILE)->setText(path);
        Button(dlg, IDC_CUT_MARGIN)->setChecked(true);
        Button(dlg, IDOK)->click();
        QCOMPARE(boxes.texts, QStringList { QStringLiteral("No Data") });
        // Having no data closes the dialog, unlike a file failure, which leaves it open for
        // another try.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(ReadFile(Path("keep.txt")), QByteArray("precious\n"));
    }
}

// A file that cannot be written or read: the message box says the fixed text as its whole first
// line and the reason below it; the dialog stays open and the grid as it was.
void ExchangeDlgTest::fileFailureTellsFixedTextThenReason_data()
{
    QTest::addColumn<bool>("importing");
    QTest::addColumn<QString>("file");
    QTest::newRow("export, empty File") << false << QString();
    QTest::newRow("export, missing folder") << false << Path("no-such-dir/x.txt");
    // The path names the temporary folder itself, which exists but cannot be opened as a file for
    // writing.
    QTest::newRow("export, a folder") << false << m_dir.path();
    QTest::newRow("import, empty File") << true << QString();
    QTest::newRow("import, missing file") << true << Path("missing.txt");
}

// The reason is "No file name was given." for an empty File field, else it names the file.
void ExchangeDlgTest::fileFailureTellsFixedTextThenReason()
{
    QFETCH(bool, importing);
    QFETCH(QString, file);

    CCellGrid grid;
    // Gives the grid a cell and a generation that a mistaken clear or import would change; both
    // are compared after the failure.
    grid.SetCell(9, 9, Survivor);
    grid.m_generation = 4;
    const QByteArray before = Cells(grid);
    MessageCapture boxes;
    const std::unique_ptr<CExchangeDlg> dlg = MakeExchangeDlg(importing, grid);
    QVERIFY(ShowActive(*dlg));
    FillInAndOk(*dlg, { { IDC_FILE, file } });

    QCOMPARE(boxes.texts.size(), 1);
    QStringList lines = boxes.texts[0].split(QLatin1Char('\n'));
    QCOMPARE(lines.takeFirst(),
        importing ? QStringLiteral("Import File Failed.") : QStringLiteral("Export File Failed."));
    // Blank lines between the fixed text and the reason do not matter, but exactly one line of
    // reason must remain.
    lines.removeAll(QString());
    QCOMPARE(lines.size(), 1);
    if (file.isEmpty())
        QCOMPARE(lines[0], QStringLiteral("No file name was given."));
    else
        QVERIFY2(lines[0].contains(file), qPrintable(lines[0]));
    QVERIFY(dlg->isVisible());
    if (file.isEmpty())
        QCOMPARE(QApplication::focusWidget(), Edit(*dlg, IDC_FILE));
    // The failed export must not have replaced or removed the folder it was pointed at.
    QVERIFY(QFileInfo(m_dir.path()).isDir());
    QCOMPARE(Cells(grid), before);
    QCOMPARE(grid.m_generation, 4);
    // GridChanged belongs to the import dialog. The cast holds because MakeExchangeDlg builds a
    // CImportDlg whenever importing is true.
    if (importing)
        QVERIFY(!static_cast<CImportDlg&>(*dlg).GridChanged());
}

void ExchangeDlgTest::importStartsWithDefaultMargins()
{
    CCellGrid grid;
    CImportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Import"));
    QCOMPARE(Edit(dlg, IDC_LR_MARGIN)->text(), QStringLiteral("10"));
    QCOMPARE(Edit(dlg, IDC_TB_MARGIN)->text(), QStringLiteral("10"));
    QCOMPARE(Edit(dlg, IDC_LIFE_LETTER)->text(), QStringLiteral("O"));
    QCOMPARE(Edit(dlg, IDC_LIFE_LETTER)->maxLength(), 2);
    QCOMPARE(QApplication::focusWidget(), Edit(dlg, IDC_FILE));
    // Seven presses go once round the dialog, from File and back to it, with the two margins in
    // the place where the export has its cut button and space letter.
    QCOMPARE(TabCycle(7),
        (QList<int> {
            IDC_REFERENCE, IDC_LR_MARGIN, IDC_TB_MARGIN, IDC_LIFE_LETTER, IDOK, IDCANCEL, IDC_FILE }));
}

void ExchangeDlgTest::importGlider_data()
{
    QTest::addColumn<QString>("lr");
    QTest::addColumn<QString>("tb");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("live");
    // The width is 3 + 2 * 10 = 23 and the height 4 + 2 * 10 = 24, the empty last line included.
    // Each cell moves by 10,10, so 1,0 lands on 11,10.
    QTest::newRow("margins 10") << "10"
                                << "10" << 23 << 24
                                << QStringList { "10,12", "11,10", "11,12", "12,11", "12,12" };
    // Without margins the pattern needs only 3 x 4 cells, and the grid is raised to 16 x 16. The
    // cells stay at the top left and are not centred.
    QTest::newRow("margins 0") << "0"
                               << "0" << 16 << 16 << QStringList { "0,2", "1,0", "1,2", "2,1", "2,2" };
    QTest::newRow("margins not numbers count 0")
        << "ten"
        << "" << 16 << 16 << QStringList { "0,2", "1,0", "1,2", "2,1", "2,2" };
    // A margin of -1 shifts the pattern one column left and cuts it: 0,2 would land at x = -1 and
    // is dropped. With 2 rows above, 1,0 becomes 0,2 and 2,2 becomes 1,4, so four cells remain.
    QTest::newRow("negative margin") << "-1"
                                     << "2" << 16 << 16 << QStringList { "0,2", "0,4", "1,3", "1,4" };
}

void ExchangeDlgTest::importGlider()
{
    QFETCH(QString, lr);
    QFETCH(QString, tb);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QStringList, live);

    WriteFile(Path("glider.txt"), kGlider);
    CCellGrid grid;
    // Set beforehand to show what an import keeps and what it resets: the topology stays, while
    // the generation goes from 77 back to 0.
    grid.m_topology = Torus;
    grid.m_generation = 77;
    grid.SetCell(0, 0, Wall);
    MessageCapture boxes;
    CImportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    FillInAndOk(dlg, { { IDC_FILE, Path("glider.txt") }, { IDC_LR_MARGIN, lr }, { IDC_TB_MARGIN, tb } });

    QCOMPARE(boxes.texts, QStringList { QStringLiteral("Import Completed.") });
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.GridChanged());
    QCOMPARE(grid.m_width, width);
    QCOMPARE(grid.m_height, height);
    QCOMPARE(LiveCells(grid), live);
    QCOMPARE(grid.m_generation, 0);
    QCOMPARE(grid.m_topology, Torus);
}

void ExchangeDlgTest::importUnreadableFileLeavesGrid()
{
    CCellGrid grid;
    grid.SetCell(9, 9, Survivor);
    grid.m_generation = 4;
    const QByteArray before = Cells(grid);
    MessageCapture boxes;
    CImportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    FillInAndOk(dlg, { { IDC_FILE, Path("missing.txt") } });
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Import File Failed.")), qPrintable(boxes.texts[0]));
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("missing.txt")), qPrintable(boxes.texts[0]));
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.GridChanged());
    QCOMPARE(Cells(grid), before);
    QCOMPARE(grid.m_generation, 4);
}

void ExchangeDlgTest::importRefusesEmptyLife()
{
    WriteFile(Path("glider.txt"), kGlider);
    CCellGrid grid;
    grid.SetCell(9, 9, Survivor);
    const QByteArray before = Cells(grid);
    MessageCapture boxes;
    CImportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    // The file is readable, so the empty life letter is the only cause for refusal. The focus has
    // to move from File to the field that needs correcting.
    FillInAndOk(dlg, { { IDC_FILE, Path("glider.txt") }, { IDC_LIFE_LETTER, QString() } });
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(QApplication::focusWidget(), Edit(dlg, IDC_LIFE_LETTER));
    QCOMPARE(Cells(grid), before);
}

void ExchangeDlgTest::importWithoutMemoryLeavesGrid()
{
    WriteFile(Path("glider.txt"), kGlider);
    CCellGrid grid;
    grid.SetCell(9, 9, Survivor);
    const QByteArray before = Cells(grid);
    MessageCapture boxes;
    CImportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_FILE)->setText(Path("glider.txt"));
    // Margins that ask for the largest grid, 1 GB per buffer.
    Edit(dlg, IDC_LR_MARGIN)->setText(QStringLiteral("16000"));
    // 3 + 32000 columns and 4 + 32000 rows both exceed the largest side, so the size asked for is
    // 32000 x 32000, as the message says.
    Edit(dlg, IDC_TB_MARGIN)->setText(QStringLiteral("16000"));
    {
        // The headroom of 256 MB is less than one buffer of that grid, so allocation must fail.
        // The block ends the limit before the checks, which need memory themselves; the dialog is
        // already shown by then for the same reason.
        AddressSpaceLimit limit(256ll << 20);
        if (!limit.Active())
            QSKIP("cannot limit the address space here");
        Button(dlg, IDOK)->click();
    }
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("Not enough memory for a 32000 x 32000 grid")),
        qPrintable(boxes.texts[0]));
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.GridChanged());
    // 64 is the width of a newly built grid, so the failed import has not resized it.
    QCOMPARE(grid.m_width, 64);
    QCOMPARE(Cells(grid), before);
}

void ExchangeDlgTest::exportThenImportRoundTrip()
{
    CCellGrid grid;
    grid.Resize(20, 17);
    // Life in two opposite corners shows whether a row or column is lost or shifted at the edges.
    // The wall at 8,3 is written as space and does not come back, which LiveCells does not count.
    grid.SetCell(0, 0, Newborn);
    grid.SetCell(19, 16, WallLife);
    grid.SetCell(7, 3, Survivor);
    grid.SetCell(8, 3, Wall);
    MessageCapture boxes;
    {
        CExportDlg dlg(&grid);
        QVERIFY(ShowActive(dlg));
        FillInAndOk(dlg,
            { { IDC_FILE, Path("round.txt") }, { IDC_LIFE_LETTER, QStringLiteral("##") },
                { IDC_SPACE_LETTER, QStringLiteral("..") } });
    }
    CCellGrid back;
    {
        // Both letters are two characters long, so a line of 40 characters reads back as 20 cells.
        // The life letter must match the one used for the export.
        CImportDlg dlg(&back);
        QVERIFY(ShowActive(dlg));
        FillInAndOk(dlg,
            { { IDC_FILE, Path("round.txt") }, { IDC_LIFE_LETTER, QStringLiteral("##") },
                { IDC_LR_MARGIN, QStringLiteral("0") }, { IDC_TB_MARGIN, QStringLiteral("0") } });
    }
    QCOMPARE(boxes.texts,
        (QStringList { QStringLiteral("Export Completed."), QStringLiteral("Import Completed.") }));
    // One row more: the last line feed opens an empty line.
    QCOMPARE(back.m_width, 20);
    QCOMPARE(back.m_height, 18);
    QCOMPARE(LiveCells(back), LiveCells(grid));
    // The file records only live or not, so the cell that left as WallLife returns as Newborn.
    QCOMPARE(back.GetCell(19, 16), Newborn);
}

void ExchangeDlgTest::referencePicksPath()
{
    QStringList answers { Path("picked.txt"), QString() };
    QList<bool> forms;
    // Stands in for the file chooser: the first click on Reference gets a path and the second an
    // empty string, which counts as cancelled. The flag tells which form of the chooser was asked
    // for.
    const auto previous = CFileDialog::SetHandler([&](bool open, const QString&) {
        forms << open;
        return answers.takeFirst();
    });
    CCellGrid grid;
    for (bool importing : { false, true }) {
        answers = { Path("picked.txt"), QString() };
        const std::unique_ptr<CExchangeDlg> dlg = MakeExchangeDlg(importing, grid);
        QVERIFY(ShowActive(*dlg));
        Button(*dlg, IDC_REFERENCE)->click();
        QCOMPARE(Edit(*dlg, IDC_FILE)->text(), Path("picked.txt"));
        Button(*dlg, IDC_REFERENCE)->click(); // cancelled: the path stays
        QCOMPARE(Edit(*dlg, IDC_FILE)->text(), Path("picked.txt"));
        QVERIFY(dlg->isVisible());
    }
    CFileDialog::SetHandler(previous);
    // Two clicks in each of two dialogs. The export asks for the open form too, so picking an
    // existing file brings up no question about replacing it.
    QCOMPARE(forms, (QList<bool> { true, true, true, true }));
}

// The real file dialog behind Reference, in both dialogs: a name that does not exist yet may be
// typed (the export's new file), an existing one is taken without asking to replace it, and the
// full path goes into the File field. The type list has no blank entry.
void ExchangeDlgTest::referenceTakesTypedName_data()
{
    QTest::addColumn<bool>("importing");
    QTest::addColumn<bool>("exists");
    QTest::newRow("export, new name") << false << false;
    QTest::newRow("export, existing file") << false << true;
    QTest::newRow("import, new name") << true << false;
    QTest::newRow("import, existing file") << true << true;
}

void ExchangeDlgTest::referenceTakesTypedName()
{
    QFETCH(bool, importing);
    QFETCH(bool, exists);
    if (exists)
        WriteFile(Path("there.txt"), kGlider);
    const QString name = exists ? QStringLiteral("there.txt") : QStringLiteral("new.txt");
    CCellGrid grid;
    const std::unique_ptr<CExchangeDlg> dlg = MakeExchangeDlg(importing, grid);
    QVERIFY(ShowActive(*dlg));

    // No handler is installed here, so Reference opens the real dialog and the click below blocks
    // until this object has answered it.
    FileDialogUser user(m_dir.path(), name);
    Button(*dlg, IDC_REFERENCE)->click();
    QVERIFY(user.seen);
    // Covers both cases: a new name must not be refused as not found, and an existing one must not
    // raise a question about overwriting.
    QCOMPARE(user.refusals, QStringList());
    QCOMPARE(Edit(*dlg, IDC_FILE)->text(), m_dir.filePath(name));
    QVERIFY(!user.nameFilters.contains(QString()));
    QCOMPARE(user.nameFilters, QStringList { QStringLiteral("All Files (*)") });
    QVERIFY(dlg->isVisible());
    // Choosing a name creates or changes no file.
    QCOMPARE(QFileInfo::exists(Path("new.txt")), false);
    if (exists)
        QCOMPARE(ReadFile(Path("there.txt")), kGlider);
}

// The Open form for documents (File → Open) still takes only a file that is there.
void ExchangeDlgTest::openFormForDocumentsRefusesNewName()
{
    // Unlike the dialog behind Reference, this one is built directly in its open form with a
    // document filter.
    CFileDialog dialog(
        true, QStringLiteral("tsl"), QString(), QStringLiteral("Tessarel Files (*.tsl)"), nullptr);
    FileDialogUser user(m_dir.path(), QStringLiteral("new.tsl"));
    // Return is pressed on a name that does not exist, the refusal is recorded and closed, and the
    // dialog still open is then rejected, so DoModal reports false.
    QVERIFY(!dialog.DoModal());
    QVERIFY(user.seen);
    QCOMPARE(user.refusals.size(), 1);
    QVERIFY2(user.refusals[0].contains(QStringLiteral("new.tsl")), qPrintable(user.refusals[0]));
}

// Enter presses the focused push button, as in a Windows dialog; from an edit field it presses
// the default button, OK. The file dialog answers Cancel.
void ExchangeDlgTest::enterPressesFocusedButtonElseOk_data()
{
    QTest::addColumn<bool>("importing");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("referenceOpened");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("fileKept");
    // Row values must have exactly the type of their column, so the key and id constants are
    // converted to int before they are streamed in.
    const int ret = Qt::Key_Return;
    QTest::newRow("export: Return on Reference")
        << false << int(IDC_REFERENCE) << ret << true << QStringList() << true << true;
    QTest::newRow("export: Enter on Reference")
        << false << int(IDC_REFERENCE) << int(Qt::Key_Enter) << true << QStringList() << true << true;
    QTest::newRow("export: Return on Cancel")
        << false << int(IDCANCEL) << ret << false << QStringList() << false << true;
    // Here Enter exports a grid without life over keep.txt, so the file no longer matches the
    // glider. An import only reads it, and the file is kept.
    QTest::newRow("export: Return in File")
        << false << int(IDC_FILE) << ret << false << QStringList { "Export Completed." } << false << false;
    QTest::newRow("import: Return on Reference")
        << true << int(IDC_REFERENCE) << ret << true << QStringList() << true << true;
    QTest::newRow("import: Return in Letter of Life") << true << int(IDC_LIFE_LETTER) << ret << false
                                                      << QStringList { "Import Completed." } << false << true;
}

void ExchangeDlgTest::enterPressesFocusedButtonElseOk()
{
    QFETCH(bool, importing);
    QFETCH(int, focus);
    QFETCH(int, key);
    QFETCH(bool, referenceOpened);
    QFETCH(QStringList, boxes);
    QFETCH(bool, open);
    QFETCH(bool, fileKept);

    WriteFile(Path("keep.txt"), kGlider);
    int references = 0;
    // Puts the previous handler back in its destructor, so a check that fails and returns early
    // cannot leave later tests with this one. The empty result stands for Cancel, and the count
    // shows how often the chooser was opened.
    struct Answer {
        explicit Answer(int& count)
            : previous(CFileDialog::SetHandler([&count](bool, const QString&) {
                ++count;
                return QString();
            }))
        {
        }
        ~Answer() { CFileDialog::SetHandler(previous); }
        CFileDialog::Handler previous;
    } answer(references);
    MessageCapture messages;
    CCellGrid grid;
    const std::unique_ptr<CExchangeDlg> dlg = MakeExchangeDlg(importing, grid);
    QVERIFY(ShowActive(*dlg));
    // A usable file is named before the key press, so that if Enter reaches OK, the export or
    // import succeeds and leaves its own message.
    Edit(*dlg, IDC_FILE)->setText(Path("keep.txt"));
    // Moves the focus as the Tab key would, without clicking the button, so that only the key
    // press below can trigger it.
    dlg->GetDlgItem(focus)->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), dlg->GetDlgItem(focus));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(references, referenceOpened ? 1 : 0);
    QCOMPARE(messages.texts, boxes);
    QCOMPARE(dlg->isVisible(), open);
    // Compares two truth values: the file must still hold the glider when the row says it is kept,
    // and must differ when it does not.
    QCOMPARE(ReadFile(Path("keep.txt")) == kGlider, fileKept);
    // The default role goes back to OK once the focus leaves a button.
    if (open) {
        Edit(*dlg, IDC_FILE)->setFocus(Qt::TabFocusReason);
        QVERIFY(qobject_cast<QPushButton*>(Button(*dlg, IDOK))->isDefault());
    }
}

// Supplies main with a QApplication, which widgets need. The test class with Q_OBJECT is defined
// in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(ExchangeDlgTest)
#include "ExchangeDlgTest.moc"
