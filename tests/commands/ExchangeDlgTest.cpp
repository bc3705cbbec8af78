#include "CExportDlg.h"
#include "CFileDialog.h"
#include "CImportDlg.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kGlider = ".O.\n..O\nOOO\n";

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The live cells, as "x,y" in column order.
QStringList LiveCells(const CCellGrid& grid)
{
    QStringList cells;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            if (IsLive(grid.GetCell(x, y)))
                cells << QStringLiteral("%1,%2").arg(x).arg(y);
    return cells;
}

} // namespace

class ExchangeDlgTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    void exportStartsWithDefaultLetters();
    void exportWholeGrid();
    void exportCutToLiveCells();
    void exportNoDataLeavesFileAlone();
    void exportFailureKeepsDialogOpen();

    void importStartsWithDefaultMargins();
    void importGlider_data();
    void importGlider();
    void importUnreadableFileLeavesGrid();
    void importRefusesEmptyLife();
    void importWithoutMemoryLeavesGrid();
    void exportThenImportRoundTrip();

    void referencePicksPath();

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
    QCOMPARE(TabCycle(7),
        (QList<int> {
            IDC_REFERENCE, IDC_CUT_MARGIN, IDC_LIFE_LETTER, IDC_SPACE_LETTER, IDOK, IDCANCEL, IDC_FILE }));
}

void ExchangeDlgTest::exportWholeGrid()
{
    CCellGrid grid;
    grid.Resize(16, 16);
    grid.SetCell(0, 0, Wall);
    grid.SetCell(15, 0, WallLife);
    grid.SetCell(3, 2, Survivor);
    MessageCapture boxes;
    CExportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_FILE)->setText(Path("whole.txt"));
    Edit(dlg, IDC_SPACE_LETTER)->setText(QStringLiteral("-."));
    Edit(dlg, IDC_LIFE_LETTER)->setText(QStringLiteral("#"));
    Button(dlg, IDOK)->click();

    QCOMPARE(boxes.texts, QStringList { QStringLiteral("Export Completed.") });
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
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
    grid.SetCell(4, 4, Wall);
    MessageCapture boxes;
    CExportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_FILE)->setText(Path("keep.txt"));
    Button(dlg, IDC_CUT_MARGIN)->setChecked(true);
    Button(dlg, IDOK)->click();
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("No Data") });
    QVERIFY(!dlg.isVisible());
    QCOMPARE(ReadFile(Path("keep.txt")), QByteArray("precious\n"));
}

void ExchangeDlgTest::exportFailureKeepsDialogOpen()
{
    CCellGrid grid;
    MessageCapture boxes;
    CExportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    for (const QString& path : { Path("no-such-dir/x.txt"), m_dir.path(), QString() }) {
        boxes.texts.clear();
        Edit(dlg, IDC_FILE)->setText(path);
        Button(dlg, IDOK)->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(
            boxes.texts[0].startsWith(QStringLiteral("Export File Failed.")), qPrintable(boxes.texts[0]));
        QVERIFY(dlg.isVisible());
    }
    QVERIFY(QFileInfo(m_dir.path()).isDir());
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
    QTest::newRow("margins 10") << "10"
                                << "10" << 23 << 24
                                << QStringList { "10,12", "11,10", "11,12", "12,11", "12,12" };
    QTest::newRow("margins 0") << "0"
                               << "0" << 16 << 16 << QStringList { "0,2", "1,0", "1,2", "2,1", "2,2" };
    QTest::newRow("margins not numbers count 0")
        << "ten"
        << "" << 16 << 16 << QStringList { "0,2", "1,0", "1,2", "2,1", "2,2" };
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
    grid.m_topology = Torus;
    grid.m_generation = 77;
    grid.SetCell(0, 0, Wall);
    MessageCapture boxes;
    CImportDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_FILE)->setText(Path("glider.txt"));
    Edit(dlg, IDC_LR_MARGIN)->setText(lr);
    Edit(dlg, IDC_TB_MARGIN)->setText(tb);
    Button(dlg, IDOK)->click();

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
    Edit(dlg, IDC_FILE)->setText(Path("missing.txt"));
    Button(dlg, IDOK)->click();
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
    Edit(dlg, IDC_FILE)->setText(Path("glider.txt"));
    Edit(dlg, IDC_LIFE_LETTER)->clear();
    Button(dlg, IDOK)->click();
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
    Edit(dlg, IDC_TB_MARGIN)->setText(QStringLiteral("16000"));
    {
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
    QCOMPARE(grid.m_width, 64);
    QCOMPARE(Cells(grid), before);
}

void ExchangeDlgTest::exportThenImportRoundTrip()
{
    CCellGrid grid;
    grid.Resize(20, 17);
    grid.SetCell(0, 0, Newborn);
    grid.SetCell(19, 16, WallLife);
    grid.SetCell(7, 3, Survivor);
    grid.SetCell(8, 3, Wall);
    MessageCapture boxes;
    {
        CExportDlg dlg(&grid);
        QVERIFY(ShowActive(dlg));
        Edit(dlg, IDC_FILE)->setText(Path("round.txt"));
        Edit(dlg, IDC_LIFE_LETTER)->setText(QStringLiteral("##"));
        Edit(dlg, IDC_SPACE_LETTER)->setText(QStringLiteral(".."));
        Button(dlg, IDOK)->click();
    }
    CCellGrid back;
    {
        CImportDlg dlg(&back);
        QVERIFY(ShowActive(dlg));
        Edit(dlg, IDC_FILE)->setText(Path("round.txt"));
        Edit(dlg, IDC_LIFE_LETTER)->setText(QStringLiteral("##"));
        Edit(dlg, IDC_LR_MARGIN)->setText(QStringLiteral("0"));
        Edit(dlg, IDC_TB_MARGIN)->setText(QStringLiteral("0"));
        Button(dlg, IDOK)->click();
    }
    QCOMPARE(boxes.texts,
        (QStringList { QStringLiteral("Export Completed."), QStringLiteral("Import Completed.") }));
    // One row more: the last line feed opens an empty line.
    QCOMPARE(back.m_width, 20);
    QCOMPARE(back.m_height, 18);
    QCOMPARE(LiveCells(back), LiveCells(grid));
    QCOMPARE(back.GetCell(19, 16), Newborn);
}

void ExchangeDlgTest::referencePicksPath()
{
    QStringList answers { Path("picked.txt"), QString() };
    QList<bool> forms;
    const auto previous = CFileDialog::SetHandler([&](bool open, const QString&) {
        forms << open;
        return answers.takeFirst();
    });
    CCellGrid grid;
    for (bool importing : { false, true }) {
        answers = { Path("picked.txt"), QString() };
        std::unique_ptr<CExchangeDlg> dlg;
        if (importing)
            dlg = std::make_unique<CImportDlg>(&grid);
        else
            dlg = std::make_unique<CExportDlg>(&grid);
        QVERIFY(ShowActive(*dlg));
        Button(*dlg, IDC_REFERENCE)->click();
        QCOMPARE(Edit(*dlg, IDC_FILE)->text(), Path("picked.txt"));
        Button(*dlg, IDC_REFERENCE)->click(); // cancelled: the path stays
        QCOMPARE(Edit(*dlg, IDC_FILE)->text(), Path("picked.txt"));
        QVERIFY(dlg->isVisible());
    }
    CFileDialog::SetHandler(previous);
    QCOMPARE(forms, (QList<bool> { true, true, true, true }));
}

QTEST_MAIN(ExchangeDlgTest)
#include "ExchangeDlgTest.moc"
