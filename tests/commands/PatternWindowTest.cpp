// Pattern files in the real window: File Open's filters, an RLE opened, run and saved back as
// RLE, Save As choosing the format by the extension typed or by the filter, the question before a
// format that would lose part of the grid, a file of no known format refused and never written
// over, a dropped pattern, and File > Pattern Info.
#include "WindowFixture.h"

#include "CCellGrid.h"
#include "CDialogBase.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "PatternIO.h"

#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>

namespace {

// The rule's suffix T32,32 makes the grid a torus of 32 by 32, which later checks use as proof
// that the file was really read. The cells are three rows: one live cell in the middle, one at the
// right, then three in a row.
const char kGliderRle[] = "#N Glider\n"
                          "#O A. Tester\n"
                          "#C The smallest spaceship.\n"
                          "#C Moves one cell diagonally.\n"
                          "x = 3, y = 3, rule = B36/S23:T32,32\n"
                          "bob$2bo$3o!\n";

// A file that can't be opened gives the same empty result as an empty file, so compare the result
// with content that isn't empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check here marks the test as failed but returns only from this helper; the calling test
// goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The pattern reader and writer take a std::string, so the path is first put in the encoding that
// the file system uses.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Live or not, cell by cell: the two-state formats keep no difference between newborn and
// survivor.
QByteArray Liveness(const CCellGrid& grid)
{
    QByteArray bytes;
    // Row by row with no row ends, so the bytes alone don't tell a grid of 2 by 3 from one of 3 by
    // 2. Tests also count the 'o' bytes to get the number of live cells.
    for (int y = 0; y < grid.m_height; ++y)
        for (int x = 0; x < grid.m_width; ++x)
            bytes.append(IsLive(grid.GetCell(x, y)) ? 'o' : '.');
    return bytes;
}

// Turns the grid's birth and survival tables into text such as B36/S23, so that a failed
// comparison prints something readable.
QString Rule(const CCellGrid& grid)
{
    return QString::fromStdString(RuleString(grid.m_born, grid.m_survive));
}

// Call this just before the command that opens a modal dialog. The zero timer can't fire until an
// event loop runs, which is then the dialog's own, and `drive` must close the dialog or the
// command never returns. The function is copied into the timer's lambda because this call has
// ended by then.
void WhenDialogOpens(std::function<void(QDialog&)> drive)
{
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        drive(*dialog);
    });
}

// Sends the enter and then the drop straight to the frame, in the order of a real drag. Both sends
// are synchronous, so the mime data on the stack lives long enough and the file has been handled
// on return. A drop that isn't accepted gives IgnoreAction, whatever action the event holds.
Qt::DropAction Drop(QWidget* frame, const QString& path)
{
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(path) });
    const QPoint at = frame->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The questions asked, answered with `answer`, for the life of the object.
struct Questions {
    // The handler holds a pointer to this object, so the destructor has to take it out again. It
    // clears the handler instead of restoring an earlier one, so two of these must not overlap:
    // tests that answer No and then Yes put the first in a block of its own.
    explicit Questions(int answer)
    {
        SetQuestionHandler([this, answer](const QString& text) {
            texts << text;
            return answer;
        });
    }
    ~Questions() { SetQuestionHandler({}); }
    QStringList texts;
};

// The index of the Save As filter whose text starts with `start`.
int FilterIndex(const QStringList& filters, const QString& start)
{
    // The first match wins, so `start` must be long enough to tell "RLE (" from "RLE, gzip". A
    // miss gives -2, because -1 is what the Save As test passes on for All Files.
    for (int i = 0; i < filters.size(); ++i)
        if (filters.at(i).startsWith(start))
            return i;
    return -2;
}

} // namespace

// There is no shared fixture: each test makes its own temporary directory and window. Where a file
// dialog would open, a handler gives the path in the user's place, and the test then checks the
// file on disk, the window title and the messages shown.
class PatternWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openOffersEveryFormat();
    void rleOpenedRunAndSavedStaysRle();
    void saveAsByExtensionOrFilter_data();
    void saveAsByExtensionOrFilter();
    void lossyFormatAsksFirst_data();
    void lossyFormatAsksFirst();
    void saveOfAnOpenedLossyFormatAsksToo();
    void fileOfNoKnownFormatIsRefusedAndNeverWrittenOver();
    void droppedAndCompressedPatternsOpen();
    void formatNothingWritesGoesThroughSaveAs();
};

void PatternWindowTest::openOffersEveryFormat()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glider.rle"));
    WriteAll(path, kGliderRle);
    AppWindow w;
    QVERIFY(w.started);
    QStringList offered;
    // Stays -1 if the handler is never called for an open, so the check for filter 0 also proves
    // that the dialog was asked for.
    int first = -1;
    CFileDialog::SetFilterHandler(
        [&](bool open, const QString&, const QStringList& filters, int& index) -> QString {
            if (open) {
                offered = filters;
                first = index;
            }
            return path;
        });
    w.Frame()->GetAction(ID_FILE_OPEN)->trigger();
    QCOMPARE(first, 0);
    QCOMPARE(offered.value(0), QStringLiteral("All patterns (*.tsl *.rle *.mc *.lif *.life *.cells *.gz)"));
    QCOMPARE(offered.value(offered.size() - 1), QStringLiteral("All Files (*)"));
    // Each format must have exactly one filter of its own. The loop leaves out the first entry,
    // whose list also starts with "(*.tsl", and the last, All Files.
    for (const char* pattern : { "(*.tsl", "(*.rle", "(*.mc", "(*.lif *.life", "(*.cells" }) {
        int filters = 0;
        for (int i = 1; i < offered.size() - 1; ++i)
            filters += offered.at(i).contains(QLatin1String(pattern)) ? 1 : 0;
        QVERIFY2(filters == 1, pattern);
    }
    // A torus can only come from the file's rule suffix or an earlier setting, and this window is
    // new, so the path returned by the handler was opened.
    QCOMPARE(w.Grid()->m_topology, Torus);
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("glider.rle - Tessarel4"));
    QVERIFY(w.messages.isEmpty());
}

void PatternWindowTest::rleOpenedRunAndSavedStaysRle()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glider.rle"));
    WriteAll(path, kGliderRle);
    AppWindow w({ path });
    QVERIFY(w.started);
    QCOMPARE(w.Grid()->m_width, 32);
    QCOMPARE(w.Grid()->m_topology, Torus);
    QCOMPARE(Rule(*w.Grid()), QStringLiteral("B36/S23"));
    // A pattern put in the top left corner would reach only column 2, so a live cell here shows
    // that the glider was placed around the middle of the torus.
    QVERIFY(IsLive(w.Grid()->GetCell(16, 15)));

    // Far enough that the glider crosses the torus' edge.
    w.View()->m_nSkip = 70;
    // A glider moves one cell diagonally every 4 generations, so 70 carry it 17 cells, from about
    // column 16 past the last column, 31. The generation is checked straight after the trigger,
    // which therefore has to return with the run finished.
    w.Frame()->GetAction(ID_EVOLUTION_N)->trigger();
    QCOMPARE(w.Grid()->m_generation, 70);
    // Save already has a path and must not ask. The warning alone fails nothing, but the empty
    // name acts as Cancel, so the file would keep its old text and the check for generation 70
    // would fail.
    CFileDialog::SetHandler([](bool, const QString&) {
        qWarning("Save asked for a name");
        return QString();
    });
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QVERIFY(w.messages.isEmpty());

    const QByteArray bytes = ReadAll(path);
    // Name, author and comments must come back in the same order, although the cells below them
    // have been written anew.
    QVERIFY2(bytes.startsWith("#N Glider\n#O A. Tester\n#C The smallest spaceship.\n"), bytes.constData());
    LoadedPattern back = ReadPatternFile(Local(path));
    QVERIFY(back.pGrid);
    QCOMPARE(back.format, PatternFormat::Rle);
    QVERIFY(!back.bGzip);
    QCOMPARE(back.pGrid->m_width, 32);
    QCOMPARE(back.pGrid->m_height, 32);
    QCOMPARE(back.pGrid->m_topology, Torus);
    QCOMPARE(Rule(*back.pGrid), QStringLiteral("B36/S23"));
    QCOMPARE(back.pGrid->m_generation, 70);
    QCOMPARE(Liveness(*back.pGrid), Liveness(*w.Grid()));
    QCOMPARE(back.info.name, std::string("Glider"));
    QCOMPARE(back.info.author, std::string("A. Tester"));
    QCOMPARE(back.info.comments.size(), size_t(2));

    // Pattern Info shows what the file said, read only.
    bool shown = false;
    // The lambda may refer to `shown` on this stack because the trigger below doesn't return
    // before the dialog closes. The flag is set after the checks, so it also shows that they were
    // reached and passed.
    WhenDialogOpens([&shown](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        QCOMPARE(dlg.TemplateId(), int(IDD_PATTERN_INFO));
        QCOMPARE(Edit(dlg, IDC_PATTERN_NAME)->text(), QStringLiteral("Glider"));
        QCOMPARE(Edit(dlg, IDC_PATTERN_AUTHOR)->text(), QStringLiteral("A. Tester"));
        QCOMPARE(Edit(dlg, IDC_PATTERN_FORMAT)->text(), QStringLiteral("RLE"));
        QVERIFY(Edit(dlg, IDC_PATTERN_NAME)->isReadOnly());
        auto* comments = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(IDC_PATTERN_COMMENTS));
        QVERIFY(comments && comments->isReadOnly());
        // The two #C lines become two lines of text, without their marks.
        QCOMPARE(
            comments->toPlainText(), QStringLiteral("The smallest spaceship.\nMoves one cell diagonally."));
        shown = true;
        Button(dlg, IDOK)->click();
    });
    w.Frame()->GetAction(ID_FILE_PATTERN_INFO)->trigger();
    QVERIFY(shown);

    // A new document has none of it.
    w.Frame()->GetAction(ID_FILE_NEW)->trigger();
    WhenDialogOpens([](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        QCOMPARE(Edit(dlg, IDC_PATTERN_NAME)->text(), QString());
        QCOMPARE(Edit(dlg, IDC_PATTERN_FORMAT)->text(), QStringLiteral("Tessarel document"));
        dlg.reject();
    });
    w.Frame()->GetAction(ID_FILE_PATTERN_INFO)->trigger();
}

// The rows cover the three ways to a format: a known extension wins over the filter, a bare name
// takes the filter's format and extension, and an unknown extension stays in the name while the
// filter decides the format.
void PatternWindowTest::saveAsByExtensionOrFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter"); // the start of the filter chosen
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("gzip");
    const int rle = int(PatternFormat::Rle), mc = int(PatternFormat::Macrocell);
    const int cells = int(PatternFormat::Plaintext), tsl = int(PatternFormat::Document);
    QTest::newRow(".mc typed, .tsl filter") << "out.mc"
                                            << "Tessarel"
                                            << "out.mc" << mc << false;
    QTest::newRow(".cells typed, RLE filter") << "out.cells"
                                              << "RLE ("
                                              << "out.cells" << cells << false;
    QTest::newRow(".rle typed, All Files") << "out.rle"
                                           << "All Files"
                                           << "out.rle" << rle << false;
    // Both parts of the extension count: .mc gives the format and .gz the compression.
    QTest::newRow(".mc.gz typed") << "out.mc.gz"
                                  << "Tessarel"
                                  << "out.mc.gz" << mc << true;
    QTest::newRow("bare name, Macrocell filter") << "out"
                                                 << "Macrocell ("
                                                 << "out.mc" << mc << false;
    QTest::newRow("bare name, Plaintext filter") << "out"
                                                 << "Plaintext"
                                                 << "out.cells" << cells << false;
    // Here the filter alone decides the compression, and both extensions are added to the bare
    // name.
    QTest::newRow("bare name, RLE gzip filter") << "out"
                                                << "RLE, gzip"
                                                << "out.rle.gz" << rle << true;
    // All Files names no format, so a bare name falls back to the program's own document.
    QTest::newRow("bare name, All Files") << "out"
                                          << "All Files"
                                          << "out.tsl" << tsl << false;
    // The file keeps .txt but holds RLE, so reading it back has to go by its content.
    QTest::newRow("unknown extension, RLE filter") << "out.txt"
                                                   << "RLE ("
                                                   << "out.txt" << rle << false;
}

// Save As writes the format the extension typed names, else the filter's; the document then
// keeps that format, so the next Save writes it again.
void PatternWindowTest::saveAsByExtensionOrFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(int, format);
    QFETCH(bool, gzip);
    QTemporaryDir dir;
    AppWindow w;
    QVERIFY(w.started);
    // Birth on 6 gives the grid a rule that plaintext would lose, so the plaintext rows raise the
    // question and the others, which keep the rule, don't.
    w.Grid()->m_born[6] = 1;
    w.Grid()->SetCell(10, 10, Newborn);
    w.Grid()->SetCell(11, 10, Survivor);
    w.Grid()->SetCell(12, 10, Newborn);
    Questions questions(IDYES_RESULT); // plaintext keeps no rule: asked, and answered Yes
    int asked = 0;
    bool bOpenAsked = false;
    CFileDialog::SetFilterHandler(
        [&](bool open, const QString&, const QStringList& filters, int& index) -> QString {
            ++asked;
            bOpenAsked |= open;
            index = FilterIndex(filters, filter);
            // All Files is the last entry of the list, but the dialog reports it as -1 rather than
            // by its place.
            if (index == filters.size() - 1)
                index = -1; // All Files
            return dir.filePath(typed);
        });
    w.Frame()->GetAction(ID_FILE_SAVE_AS)->trigger();
    QVERIFY(!bOpenAsked);
    const QString path = dir.filePath(written);
    QVERIFY2(QFile::exists(path), qPrintable(QDir(dir.path()).entryList().join(QLatin1Char(' '))));
    // Just one file: the name as typed must not be left behind beside the name with its extension
    // added.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    QCOMPARE(w.Frame()->windowTitle(), written + QStringLiteral(" - Tessarel4"));
    QCOMPARE(questions.texts.size(), format == int(PatternFormat::Plaintext) ? 1 : 0);
    LoadedPattern back = ReadPatternFile(Local(path));
    QCOMPARE(int(back.format), format);
    QCOMPARE(back.bGzip, gzip);
    QCOMPARE(Liveness(*back.pGrid).count('o'), 3);

    // A fourth live cell makes the second write visible: the file must now hold 4 instead of 3.
    // `asked` staying at 1 shows that Save used the path and format kept from Save As.
    w.Grid()->SetCell(13, 10, Newborn);
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(asked, 1);
    back = ReadPatternFile(Local(path));
    QCOMPARE(int(back.format), format);
    QCOMPARE(back.bGzip, gzip);
    QCOMPARE(Liveness(*back.pGrid).count('o'), 4);
    QVERIFY(w.messages.isEmpty());
}

void PatternWindowTest::lossyFormatAsksFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("lost"); // a word the question must hold
    // The same grid goes into all four rows. Where a format has no walls the question must say so;
    // where `asks` is false, `lost` isn't used.
    QTest::newRow("plaintext") << "walls.cells" << true << "wall";
    QTest::newRow("Macrocell") << "walls.mc" << true << "wall";
    QTest::newRow("RLE keeps walls") << "walls.rle" << false << "";
    QTest::newRow("document keeps all") << "walls.tsl" << false << "";
}

// A grid with walls on a Klein bottle, saved as a format that has no walls: the question names
// the file and the loss; No writes nothing and keeps the document untitled, Yes writes.
void PatternWindowTest::lossyFormatAsksFirst()
{
    QFETCH(QString, name);
    QFETCH(bool, asks);
    QFETCH(QString, lost);
    QTemporaryDir dir;
    AppWindow w;
    QVERIFY(w.started);
    w.Grid()->m_topology = KleinLR;
    w.Grid()->SetCell(3, 3, Wall);
    w.Grid()->SetCell(4, 3, WallLife);
    w.Grid()->SetCell(5, 3, Newborn);
    const QString path = dir.filePath(name);
    CFileDialog::SetHandler([&](bool, const QString&) { return path; });
    {
        // The handler answers No in every row, but a format that keeps everything never asks, so
        // its file is written here already and the second Save As below is skipped.
        Questions no(IDNO_RESULT);
        w.Frame()->GetAction(ID_FILE_SAVE_AS)->trigger();
        QCOMPARE(no.texts.size(), asks ? 1 : 0);
        if (asks) {
            QVERIFY2(no.texts.at(0).contains(name), qPrintable(no.texts.at(0)));
            QVERIFY2(no.texts.at(0).contains(lost), qPrintable(no.texts.at(0)));
            QVERIFY(!QFile::exists(path));
            // The refused name must not stick to the document either, or a later Save would write
            // there without asking for a name.
            QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("Untitled - Tessarel4"));
            QVERIFY(w.Frame()->GetActiveDocument()->GetPathName().isEmpty());
        }
    }
    if (asks) {
        Questions yes(IDYES_RESULT);
        w.Frame()->GetAction(ID_FILE_SAVE_AS)->trigger();
        QCOMPARE(yes.texts.size(), 1);
    }
    QVERIFY(QFile::exists(path));
    QCOMPARE(w.Frame()->windowTitle(), name + QStringLiteral(" - Tessarel4"));
    LoadedPattern back = ReadPatternFile(Local(path));
    // Only the formats that didn't ask promise the whole grid, so only they are compared for walls
    // and topology.
    if (!asks) {
        // Written whole: walls, wall life and the topology.
        QVERIFY(back.pGrid);
        QCOMPARE(back.pGrid->m_topology, KleinLR);
        QCOMPARE(back.pGrid->GetCell(3, 3), Wall);
        QCOMPARE(back.pGrid->GetCell(4, 3), WallLife);
    }
    QVERIFY(w.messages.isEmpty());
}

// Ctrl+S on a plaintext file asks as Save As does; No leaves the file as it was.
void PatternWindowTest::saveOfAnOpenedLossyFormatAsksToo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blinker.cells"));
    const QByteArray before = "!Name: Blinker\nOOO\n";
    WriteAll(path, before);
    AppWindow w({ path });
    QVERIFY(w.started);
    // Plaintext goes in from the top left corner: OOO fills columns 0 to 2 of row 0.
    QVERIFY(IsLive(w.Grid()->GetCell(2, 0)));
    // The wall is what the file's format can't hold; it turns a plain Save into one that has to
    // ask.
    w.Grid()->SetCell(8, 8, Wall);
    {
        Questions no(IDNO_RESULT);
        w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
        QCOMPARE(no.texts.size(), 1);
        QVERIFY2(no.texts.at(0).contains(QStringLiteral("blinker.cells")), qPrintable(no.texts.at(0)));
        QVERIFY2(no.texts.at(0).contains(QStringLiteral("wall")), qPrintable(no.texts.at(0)));
    }
    // Compared byte for byte, because even rewriting the same pattern in another layout would mean
    // that No was ignored.
    QCOMPARE(ReadAll(path), before);
    Questions yes(IDYES_RESULT);
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(yes.texts.size(), 1);
    LoadedPattern back = ReadPatternFile(Local(path));
    QCOMPARE(back.format, PatternFormat::Plaintext);
    // The name read from the file is kept with the document and written again after Yes.
    QCOMPARE(back.info.name, std::string("Blinker"));
    QVERIFY(w.messages.isEmpty());
}

// The file that was destroyed before: an .rle that holds no pattern. Opening it is refused with
// a message naming it; the grid and the document stay, and Save writes the document's own file.
void PatternWindowTest::fileOfNoKnownFormatIsRefusedAndNeverWrittenOver()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("glider.rle"));
    WriteAll(good, kGliderRle);
    const QString notes = dir.filePath(QStringLiteral("notes.rle"));
    const QByteArray text = "Patterns to try this week:\nthe glider gun, the puffer\n";
    WriteAll(notes, text);

    AppWindow w({ good });
    QVERIFY(w.started);
    // This edit exists only in memory. It shows that the refused open didn't replace the grid, and
    // later that Save wrote to glider.rle.
    w.Grid()->SetCell(0, 0, Survivor);
    const QByteArray cells = Cells(*w.Grid());
    // Open gets the notes file, while a save dialog would be cancelled. If Save asked for a name
    // here, the live cell at 0, 0 would never reach glider.rle.
    CFileDialog::SetHandler([&](bool open, const QString&) { return open ? notes : QString(); });
    w.Frame()->GetAction(ID_FILE_OPEN)->trigger();
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.at(0).startsWith(QStringLiteral("Failed to open document.")),
        qPrintable(w.messages.at(0)));
    QVERIFY2(w.messages.at(0).contains(notes), qPrintable(w.messages.at(0)));
    QCOMPARE(Cells(*w.Grid()), cells);
    QCOMPARE(w.Grid()->m_topology, Torus);
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("glider.rle - Tessarel4"));

    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    // The refused path must not have become the document's own, or this Save would write the grid
    // over the notes.
    QCOMPARE(ReadAll(notes), text);
    QVERIFY(IsLive(ReadPatternFile(Local(good)).pGrid->GetCell(0, 0)));

    // An untitled document: Save asks for a name after the refusal too (here: Cancel).
    w.Frame()->GetAction(ID_FILE_NEW)->trigger();
    QVERIFY(!w.app->OpenDocumentFile(notes));
    int asked = 0;
    CFileDialog::SetHandler([&](bool, const QString&) {
        ++asked;
        return QString();
    });
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(ReadAll(notes), text);
    // One message for each refused open; cancelling the save dialog adds none.
    QCOMPARE(w.messages.size(), 2);

    // From the command line the window does not start on it.
    AppWindow started({ notes });
    QVERIFY(!started.started);
    QCOMPARE(started.messages.size(), 1);
    QVERIFY2(started.messages.at(0).contains(notes), qPrintable(started.messages.at(0)));
    QCOMPARE(ReadAll(notes), text);
}

// A dropped .rle and a gzip-compressed Macrocell from the command line open; Save keeps gzip
// Macrocell.
void PatternWindowTest::droppedAndCompressedPatternsOpen()
{
    QTemporaryDir dir;
    const QString rle = dir.filePath(QStringLiteral("dropped.rle"));
    WriteAll(rle, kGliderRle);
    AppWindow w;
    QVERIFY(w.started);
    QCOMPARE(Drop(w.Frame(), rle), Qt::CopyAction);
    QCOMPARE(w.Grid()->m_width, 32);
    QCOMPARE(w.Grid()->m_topology, Torus);
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("dropped.rle - Tessarel4"));

    const QString mc = dir.filePath(QStringLiteral("big.mc.gz"));
    // Larger than a new grid of 64 by 64 and with its cells far from the corner, so a wrong size
    // or a shifted pattern on opening would show.
    CCellGrid grid;
    grid.Resize(300, 200);
    grid.SetCell(250, 150, Newborn);
    grid.SetCell(251, 150, Newborn);
    WritePatternFile(
        Local(mc), grid, PatternInfo { "", "", { "far away" } }, { PatternFormat::Macrocell, true });
    AppWindow fromCommandLine({ mc });
    QVERIFY(fromCommandLine.started);
    CCellGrid* opened = fromCommandLine.Grid();
    QVERIFY(IsLive(opened->GetCell(250, 150)));
    // A third live cell, so the comparison after Save can't pass on the file as it was first
    // written.
    opened->SetCell(10, 10, Newborn);
    fromCommandLine.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    const QByteArray bytes = ReadAll(mc);
    // A gzip file starts with these two bytes, so the data itself is compressed and not just the
    // name kept.
    QVERIFY(bytes.startsWith("\x1f\x8b"));
    LoadedPattern back = ReadPatternFile(Local(mc));
    QCOMPARE(back.format, PatternFormat::Macrocell);
    QVERIFY(back.bGzip);
    QCOMPARE(back.info.comments, std::vector<std::string> { "far away" });
    QCOMPARE(Liveness(*back.pGrid), Liveness(*opened));
    QVERIFY(w.messages.isEmpty());
    QVERIFY(fromCommandLine.messages.isEmpty());
}

// Life 1.06 is read but not written: Save goes through Save As, which offers RLE under the same
// name.
void PatternWindowTest::formatNothingWritesGoesThroughSaveAs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glider.lif"));
    // Each line is the column and row of one live cell, here the five of a glider. They go to the
    // same places in the grid, as the check of 1, 0 shows.
    const QByteArray before = "#Life 1.06\n1 0\n2 1\n0 2\n1 2\n2 2\n";
    WriteAll(path, before);
    AppWindow w({ path });
    QVERIFY(w.started);
    QVERIFY(IsLive(w.Grid()->GetCell(1, 0)));
    QString suggested;
    QString offered;
    // The index arrives set to the filter that the window proposes. Returning the suggested name
    // unchanged plays a user who simply accepts it.
    CFileDialog::SetFilterHandler([&](bool, const QString& name, const QStringList& filters, int& index) {
        suggested = name;
        offered = filters.value(index);
        return name;
    });
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(suggested, dir.filePath(QStringLiteral("glider.rle")));
    QCOMPARE(offered, QStringLiteral("RLE (*.rle)"));
    // The file that was opened stays as it was; the pattern goes to the new .rle beside it, and
    // the document takes over that name.
    QCOMPARE(ReadAll(path), before);
    LoadedPattern back = ReadPatternFile(Local(suggested));
    QCOMPARE(back.format, PatternFormat::Rle);
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("glider.rle - Tessarel4"));
    QVERIFY(w.messages.isEmpty());
}

QTEST_MAIN(PatternWindowTest)
#include "PatternWindowTest.moc"
