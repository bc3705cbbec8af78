/*
 * Edits the grid's size, topology and rule together with view settings that belong to the caller
 * and are reached through pointers. BuildControls must run before OnInitDialog, which fills the
 * controls from the current values; only OnOK writes back, so Cancel changes nothing outside the
 * dialog. The rule is shown twice, as check boxes and as text, and two slots keep them in step,
 * with m_bSyncingRule stopping one from answering the other. OnOK validates first, then resizes,
 * then applies the rest.
 */
#include "CPropertyDlg.h"

#include "CCellGrid.h"
#include "CommandIds.h"
#include "PatternFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <new>
#include <string>

namespace {

// One row per topology button, with its position and width in dialog units. The same table drives
// the creation of the radios, their initial state and the reading in OnOK, so the three stay in
// agreement.
struct TopologyRadio {
    int id;
    const char* name;
    const char* text;
    Topology topology;
    int x, y, w;
};

// Template order, which is also the order in which OK examines them.
constexpr TopologyRadio kRadios[] = {
    { IDC_TOPOLOGY_PLAIN, "IDC_TOPOLOGY_PLAIN", "Plain", Plain, 10, 65, 30 },
    { IDC_TOPOLOGY_TORUS, "IDC_TOPOLOGY_TORUS", "Torus", Torus, 110, 65, 33 },
    { IDC_TOPOLOGY_PILLER_LR, "IDC_TOPOLOGY_PILLER_LR", "Piller(connect LR)", PillerLR, 10, 80, 69 },
    { IDC_TOPOLOGY_PILLER_UD, "IDC_TOPOLOGY_PILLER_UD", "Piller(connect UD)", PillerUD, 110, 80, 85 },
    { IDC_TOPOLOGY_MOBIUS_LR, "IDC_TOPOLOGY_MOBIUS_LR", "Mobius(connect LR)", MobiusLR, 10, 95, 90 },
    { IDC_TOPOLOGY_MOBIUS_UD, "IDC_TOPOLOGY_MOBIUS_UD", "Mobius(connect UD)", MobiusUD, 110, 95, 85 },
    { IDC_TOPOLOGY_KLEIN_LR, "IDC_TOPOLOGY_KLEIN_LR", "Klein(torsion LR)", KleinLR, 10, 110, 65 },
    { IDC_TOPOLOGY_KLEIN_UD, "IDC_TOPOLOGY_KLEIN_UD", "Klein(tosion UD)", KleinUD, 110, 110, 80 },
};

QLineEdit* MakeEdit()
{
    auto* edit = new QLineEdit;
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// The pointers are kept and written through in OnOK, so what they point to must outlive the
// dialog.
CPropertyDlg::CPropertyDlg(
    CCellGrid* grid, int* cellSize, int* speedIndex, int* skipN, bool* drawLine, QWidget* parent)
    : CDialogBase(IDD_PROPERTY, QStringLiteral("Tessarel Property"), 463, 150, parent)
    , m_pGrid(grid)
    , m_pCellSize(cellSize)
    , m_pSpeedIndex(speedIndex)
    , m_pSkipN(skipN)
    , m_pDrawLine(drawLine)
{
    BuildControls();
    OnInitDialog();
}

void CPropertyDlg::BuildControls()
{
    // Created in template order, which gives the tab order.
    AddGroupBox(QStringLiteral("Grid Size"), 5, 5, 225, 35);
    AddStatic(QStringLiteral("X Axis"), 10, 20, 30, 8);
    AddControl(MakeEdit(), IDC_X_AXIS, "IDC_X_AXIS", 40, 20, 30, 12);
    AddStatic(QStringLiteral("Y Axis"), 110, 20, 30, 8);
    AddControl(MakeEdit(), IDC_Y_AXIS, "IDC_Y_AXIS", 140, 20, 35, 12);

    AddGroupBox(QStringLiteral("Topology"), 5, 50, 225, 75);
    auto* group = new QButtonGroup(this);
    // Checking one radio clears the others, so OnOK finds at most one checked.
    group->setExclusive(true);
    for (const TopologyRadio& r : kRadios) {
        auto* radio
            = AddControl(new QRadioButton(QString::fromLatin1(r.text)), r.id, r.name, r.x, r.y, r.w, 10);
        // The radios have no tab stop; the mouse still focuses them.
        radio->setFocusPolicy(Qt::ClickFocus);
        group->addButton(radio, r.id);
    }

    AddGroupBox(QStringLiteral("Condition"), 235, 5, 225, 65);
    AddStatic(QStringLiteral("Be Born"), 240, 20, 35, 8);
    for (int i = 0; i < 9; ++i) {
        // The loops need the resource numbers for counts 0 to 8 to be consecutive: IDC_BORN_0 + 3
        // is the box for birth on three neighbours, placed at x = 280 + 20 * 3 = 340.
        const QByteArray name = "IDC_BORN_" + QByteArray::number(i);
        AddControl(
            new QCheckBox(QString::number(i)), IDC_BORN_0 + i, name.constData(), 280 + 20 * i, 20, 15, 10);
    }
    AddStatic(QStringLiteral("Existens"), 240, 35, 40, 8);
    for (int i = 0; i < 9; ++i) {
        const QByteArray name = "IDC_SURVIVE_" + QByteArray::number(i);
        AddControl(
            new QCheckBox(QString::number(i)), IDC_SURVIVE_0 + i, name.constData(), 280 + 20 * i, 35, 15, 10);
    }
    // The rule in the usual notation, beside Default, below the boxes it mirrors.
    AddStatic(QStringLiteral("Rule"), 240, 52, 35, 8);
    auto* rule = AddControl(new QLineEdit, IDC_RULE, "IDC_RULE", 280, 50, 115, 12);
    // Unlike textChanged, textEdited is not emitted for setText, so it reports the user's edits
    // only.
    connect(rule, &QLineEdit::textEdited, this, &CPropertyDlg::OnRuleTextEdited);
    // The boxes are connected once the rule field exists, because their slot writes to it.
    for (int i = 0; i < 9; ++i) {
        for (int id : { IDC_BORN_0 + i, IDC_SURVIVE_0 + i })
            connect(qobject_cast<QCheckBox*>(GetDlgItem(id)), &QCheckBox::toggled, this,
                &CPropertyDlg::OnRuleBoxToggled);
    }
    auto* defaultButton
        = AddControl(new QPushButton(QStringLiteral("Default")), IDC_DEFAULT, "IDC_DEFAULT", 405, 50, 45, 14);
    connect(defaultButton, &QPushButton::clicked, this, &CPropertyDlg::OnDefault);

    AddGroupBox(QStringLiteral("View"), 235, 75, 225, 50);
    AddStatic(QStringLiteral("Pixel Size"), 240, 90, 40, 8);
    auto* pixel = AddControl(new QComboBox, IDC_PIXEL_SIZE, "IDC_PIXEL_SIZE", 280, 90, 55, 12);
    pixel->addItems({ QStringLiteral(" 2pixel"), QStringLiteral(" 4pixel"), QStringLiteral(" 8pixel"),
        QStringLiteral("16pixel"), QStringLiteral("32pixel") });
    AddStatic(QStringLiteral("Play Speed"), 340, 90, 40, 8);
    auto* speed = AddControl(new QComboBox, IDC_PLAY_SPEED, "IDC_PLAY_SPEED", 380, 90, 55, 12);
    speed->addItems({ QStringLiteral("Very High"), QStringLiteral("High"), QStringLiteral("Middle"),
        QStringLiteral("Low"), QStringLiteral("Very Low") });
    AddControl(new QCheckBox(QStringLiteral("Draw Line")), IDC_DRAW_LINE, "IDC_DRAW_LINE", 340, 110, 50, 10);
    AddOkCancel(355, 130, 410, 130, 50, 14);
    // Created after OK and Cancel, so the skip field comes last in the tab order.
    AddStatic(QStringLiteral("Skip  N="), 240, 110, 35, 8);
    AddControl(MakeEdit(), IDC_SKIP_N, "IDC_SKIP_N", 280, 110, 30, 12);
}

void CPropertyDlg::OnInitDialog()
{
    SetDlgItemInt(IDC_X_AXIS, m_pGrid->m_width);
    SetDlgItemInt(IDC_Y_AXIS, m_pGrid->m_height);
    for (const TopologyRadio& r : kRadios)
        CheckDlgButton(r.id, m_pGrid->m_topology == r.topology);
    for (int i = 0; i < 9; ++i) {
        CheckDlgButton(IDC_BORN_0 + i, m_pGrid->m_born[i] != 0);
        CheckDlgButton(IDC_SURVIVE_0 + i, m_pGrid->m_survive[i] != 0);
    }
    // A box emits toggled only when its state changes, so for a grid whose rule has no counts set
    // the text would stay unwritten without this call.
    OnRuleBoxToggled();

    // A size that is not in the table leaves -1, which shows the list with nothing selected.
    int pixelItem = -1;
    for (int i = 0; i < 5; ++i) {
        if (kCellSizes[i] == *m_pCellSize)
            pixelItem = i;
    }
    qobject_cast<QComboBox*>(GetDlgItem(IDC_PIXEL_SIZE))->setCurrentIndex(pixelItem);
    const int speed = *m_pSpeedIndex;
    qobject_cast<QComboBox*>(GetDlgItem(IDC_PLAY_SPEED))
        ->setCurrentIndex(speed >= 0 && speed <= 4 ? speed : -1);
    SetDlgItemInt(IDC_SKIP_N, *m_pSkipN);
    CheckDlgButton(IDC_DRAW_LINE, *m_pDrawLine);

    GetDlgItem(IDC_X_AXIS)->setFocus(Qt::OtherFocusReason);
}

// Rebuilds the rule text from all the boxes when one of them changes. It does nothing while
// OnRuleTextEdited is setting boxes; otherwise the first changed box would overwrite the text
// being typed with a half-updated rule.
void CPropertyDlg::OnRuleBoxToggled()
{
    if (m_bSyncingRule)
        return;
    std::uint8_t born[9], survive[9];
    for (int i = 0; i < 9; ++i) {
        born[i] = IsDlgButtonChecked(IDC_BORN_0 + i) ? 1 : 0;
        survive[i] = IsDlgButtonChecked(IDC_SURVIVE_0 + i) ? 1 : 0;
    }
    m_bSyncingRule = true;
    SetDlgItemText(IDC_RULE, QString::fromStdString(RuleString(born, survive)));
    m_bSyncingRule = false;
}

// Parses into local arrays and sets the boxes only if the whole text is a rule. Typing B36/S23
// checks birth 3 and 6 and survival 2 and 3 and clears the others, while the text stays exactly as
// typed.
void CPropertyDlg::OnRuleTextEdited()
{
    std::uint8_t born[9], survive[9];
    std::string error;
    // Half-typed text that is no rule yet leaves the boxes as they are.
    if (m_bSyncingRule || !ParseRule(GetDlgItemText(IDC_RULE).toStdString(), born, survive, error))
        return;
    m_bSyncingRule = true;
    for (int i = 0; i < 9; ++i) {
        CheckDlgButton(IDC_BORN_0 + i, born[i] != 0);
        CheckDlgButton(IDC_SURVIVE_0 + i, survive[i] != 0);
    }
    m_bSyncingRule = false;
}

// Sets the boxes to B3/S23, the standard Game of Life rule. The sync flag is left alone on purpose
// of the text: each box that changes rewrites it, so it ends up matching. The grid keeps its old
// rule until OK.
void CPropertyDlg::OnDefault()
{
    for (int i = 0; i < 9; ++i) {
        CheckDlgButton(IDC_BORN_0 + i, false);
        CheckDlgButton(IDC_SURVIVE_0 + i, false);
    }
    CheckDlgButton(IDC_BORN_0 + 3, true);
    CheckDlgButton(IDC_SURVIVE_0 + 2, true);
    CheckDlgButton(IDC_SURVIVE_0 + 3, true);
}

void CPropertyDlg::OnOK()
{
    // The numbers go into members first, so a refusal in a later field leaves the grid and the
    // caller's settings untouched.
    if (!DDX_TextInt(IDC_X_AXIS, m_nSizeX, CCellGrid::kMinSize, CCellGrid::kMaxSize)
        || !DDX_TextInt(IDC_Y_AXIS, m_nSizeY, CCellGrid::kMinSize, CCellGrid::kMaxSize)
        || !DDX_TextInt(IDC_SKIP_N, m_nSkipN, 1, 100))
        return;
    // The boxes follow the text whenever it reads as a rule; text that does not is refused.
    std::uint8_t born[9], survive[9];
    std::string error;
    // The parse only tests the text; the rule applied further down is read from the boxes.
    if (!ParseRule(GetDlgItemText(IDC_RULE).toStdString(), born, survive, error)) {
        QString message = QString::fromStdString(error);
        // An empty message has no first character to index.
        if (!message.isEmpty())
            message[0] = message[0].toUpper();
        FailField(IDC_RULE, message + QStringLiteral(". Please enter a rule such as B3/S23."));
        return;
    }

    // The resize is the only step that can fail; it comes first and leaves the grid as it was,
    // so on failure nothing at all has been applied.
    try {
        m_pGrid->Resize(m_nSizeX, m_nSizeY);
    } catch (const std::bad_alloc&) {
        FailField(IDC_X_AXIS, NotEnoughMemory(m_nSizeX, m_nSizeY));
        return;
    }
    // With no radio checked, the grid keeps its topology.
    for (const TopologyRadio& r : kRadios) {
        if (IsDlgButtonChecked(r.id))
            m_pGrid->m_topology = r.topology;
    }
    for (int i = 0; i < 9; ++i) {
        m_pGrid->m_born[i] = IsDlgButtonChecked(IDC_BORN_0 + i) ? 1 : 0;
        m_pGrid->m_survive[i] = IsDlgButtonChecked(IDC_SURVIVE_0 + i) ? 1 : 0;
    }
    const int pixelItem = qobject_cast<QComboBox*>(GetDlgItem(IDC_PIXEL_SIZE))->currentIndex();
    // An index of -1, left by a size that matched no entry, fails this test, so the caller's own
    // size survives OK. The speed below is treated the same way.
    if (pixelItem >= 0 && pixelItem <= 4)
        *m_pCellSize = kCellSizes[pixelItem];
    const int speedItem = qobject_cast<QComboBox*>(GetDlgItem(IDC_PLAY_SPEED))->currentIndex();
    if (speedItem >= 0 && speedItem <= 4)
        *m_pSpeedIndex = speedItem;
    *m_pSkipN = m_nSkipN;
    *m_pDrawLine = IsDlgButtonChecked(IDC_DRAW_LINE);
    accept();
}
