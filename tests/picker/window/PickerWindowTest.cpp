/*
 * Drives the real comanda picker window through SelecComanda with simulated touches and key
 * presses, against the demo sale database. The fixture fills a one-row parameter table with branch
 * 0001 and store 01, lends it to the picker through splitScreenParameters, records every notice
 * instead of showing it, and installs the real modal window as the picker. Each test queues its
 * steps with whenModalShown before calling SelecComanda, which blocks until the window closes. The
 * queued lambda inspects and drives the open window, then leaves it by a key or a touch, so
 * SelecComanda can return what the window handed back.
 */
#include "picker/window/PickerWindow.h"

#include "picker/PickerParameters.h"
#include "picker/SelecComanda.h"
#include "picker/TfrmSelecComanda.h"
#include "platform/widgets/TouchButton.h"
#include "screen/SharePreviewHooks.h"
#include "shared/DataPacket.h"
#include "shared/MemoryTable.h"
#include "tests/platform/widgets/ModalDriver.h"
#include "tests/screen/window/SpokenNames.h"
#include "tests/support/RecordingMessageService.h"
#include "tests/support/SaleDatabase.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

namespace dc::test {
namespace {

// Notice expected when the keyed code is already in the list, compared exactly with what
// RecordingMessageService records.
const QString AlreadyListed = QStringLiteral("Operação bloqueada. Comanda já selecionada.");
// Notice expected when the main comanda's entry is touched for removal; the entry stays listed.
const QString MainComanda =
    QStringLiteral("Operação bloqueada. Comanda principal não pode ser excluída.");

// Centre of the keypad key at a column and row, from the grid the layout test asserts: 70 by 46
// keys on a 75 by 50 pitch from (335, 93), plus half a key. For example, column 1, row 3 (the
// comma) gives (410 + 35, 243 + 23) = (445, 266).
QPoint keyCentre(int column, int row)
{
    return {335 + 75 * column + 35, 93 + 50 * row + 23};
}

// A finger on the window at `point`: a click on whatever child is there.
void touch(QWidget* window, QPoint point)
{
    QWidget* target = window->childAt(point);
    // ASSERT_NE in a void helper returns only from this helper, so the calling test carries on
    // after the failure is recorded.
    ASSERT_NE(target, nullptr) << point.x() << "," << point.y();
    // childAt gives the deepest widget under the point, so the click lands on the button or the
    // list viewport itself, in that widget's own coordinates.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, point));
}

void touchKey(QWidget* window, int column, int row)
{
    touch(window, keyCentre(column, row));
}

// The keypad's digit keys, by the digit.
void touchDigits(QWidget* window, const QString& digits)
{
    for (const QChar digit : digits) {
        // Digit 0 is the first key of the fourth row, and 1 to 9 fill rows of three; 7 maps to
        // column 6 % 3 = 0, row 6 / 3 = 2.
        const int value = digit.digitValue();
        if (value == 0)
            touchKey(window, 0, 3);
        else
            touchKey(window, (value - 1) % 3, (value - 1) / 3);
    }
}

void typeKeys(QWidget* window, const QString& keys)
{
    // Keys go to whichever widget holds focus, falling back to the window, so the tests can show
    // that typing reaches the buffer while the list is focused.
    for (const QChar key : keys)
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key.toLatin1());
}

QListWidget* listOf(QWidget* window)
{
    return window->findChild<QListWidget*>(QStringLiteral("lstComandas"));
}

QStringList entries(QWidget* window)
{
    QStringList texts;
    QListWidget* list = listOf(window);
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

QString buffer(QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("lblBuffer"))->text();
}

bool enterEnabled(QWidget* window)
{
    return window->findChild<TouchButton*>(QStringLiteral("sbtEnter"))->isEnabled();
}

// A touch on the list entry that shows `text`.
void touchEntry(QWidget* window, const QString& text)
{
    QListWidget* list = listOf(window);
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    // An exact match must be unique, so a label listed twice fails here instead of touching the
    // wrong row.
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const QPoint centre = list->visualItemRect(found.first()).center();
    // The item rectangle is in viewport coordinates, so it is mapped up to the window before touch
    // looks up the child there.
    touch(window, list->viewport()->mapTo(window, centre));
}

QStringList packetRows(const QVariant& packet)
{
    QStringList rows;
    const DataPacket table = DataPacket::fromVariant(packet);
    // Each packet row becomes its cells joined by '|', so a whole row compares as one string, such
    // as 0001|0000000001|0000000101|0000000012.
    for (const QVariantList& row : table.rows()) {
        QStringList cells;
        for (const QVariant& value : row)
            cells << value.toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The demo sale database, the split screen's parameters (branch 0001, store 01), every
// notice recorded, and SelecComanda showing the real window.
class PickerWindowTest : public SaleDatabaseTest
{
protected:
    void SetUp() override
    {
        SaleDatabaseTest::SetUp();
        loadDemo();
        parameters.setFields({FieldDef::text(QStringLiteral("CDFILIAL"), 4),
                              FieldDef::text(QStringLiteral("CDLOJA"), 2)});
        parameters.open();
        parameters.append();
        parameters.setValue(QStringLiteral("CDFILIAL"), QStringLiteral("0001"));
        parameters.setValue(QStringLiteral("CDLOJA"), QStringLiteral("01"));
        parameters.post();
    }

    // Declared before parameterSource, whose lambda returns its address, so it is built before
    // that source and destroyed after it.
    MemoryTable parameters;
    ParameterTableSource::Scoped parameterSource{splitScreenParameters,
                                                 [this] { return &parameters; }};
    RecordingMessageService messages;
    ScopedMessageService shown{messages};
    // Installs showPickerWindow as showPickerModal, so SelecComanda opens the real window that
    // whenModalShown then drives.
    PickerWindowHook::Scoped window{showPickerModal, showPickerWindow};
};

TEST_F(PickerWindowTest, EveryKeySitsOnItsPlaceAndTheWindowIsFramedAndCentred)
{
    struct Key
    {
        int column;
        int row;
        const char* name;
        const char* caption;
        int tag;
        bool enabled;
    };
    // One row per keypad key: its grid place, object name, caption, tag (0 where the tag is not
    // checked) and whether it starts enabled. The comma and the confirm key start disabled.
    const Key keys[] = {
        {0, 0, "sbt1", "1", '1', true},      {1, 0, "sbt2", "2", '2', true},
        {2, 0, "sbt3", "3", '3', true},      {0, 1, "sbt4", "4", '4', true},
        {1, 1, "sbt5", "5", '5', true},      {2, 1, "sbt6", "6", '6', true},
        {0, 2, "sbt7", "7", '7', true},      {1, 2, "sbt8", "8", '8', true},
        {2, 2, "sbt9", "9", '9', true},      {0, 3, "sbt0", "0", '0', true},
        {1, 3, "sbtVirgula", ",", 0, false}, {2, 3, "sbtCorrigir", "", 0, true},
        {0, 4, "sbtSair", "", 0, true},      {1, 4, "sbtAdicionar", "", 0, true},
        {2, 4, "sbtEnter", "", 0, false},
    };
    whenModalShown([&](QWidget* window) {
        EXPECT_EQ(window->size(), QSize(572, 362));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Selecionar Comanda"));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        const QRect screen = window->screen()->availableGeometry();
        // The window is centred to within one pixel of Manhattan distance, which allows for
        // rounding the halves.
        EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 1);

        for (const Key& key : keys) {
            SCOPED_TRACE(key.name);
            auto* button =
                qobject_cast<TouchButton*>(window->childAt(keyCentre(key.column, key.row)));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->objectName(), QLatin1String(key.name));
            EXPECT_EQ(button->geometry(), QRect(335 + 75 * key.column, 93 + 50 * key.row, 70, 46));
            EXPECT_EQ(button->text(), QLatin1String(key.caption));
            if (key.tag != 0) {
                EXPECT_EQ(button->tag(), key.tag);
            }
            EXPECT_EQ(button->isEnabled(), key.enabled);
            // Keys without a caption must carry an icon, and captioned keys must not, so the check
            // is that isNull() is true exactly when the caption is non-empty.
            EXPECT_EQ(button->icon().isNull(), *key.caption != '\0');
        }
        EXPECT_EQ(window->childAt(keyCentre(1, 4))->toolTip(), QStringLiteral("Adicionar"));
        EXPECT_EQ(listOf(window)->geometry(), QRect(12, 94, 300, 243));
        EXPECT_EQ(entries(window), QStringList{"0000000012"});
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblCmdPrincipal"))->text(),
                  QStringLiteral("0000000012"));

        // The 2-pixel frame all round, and nothing drawn over it.
        const QImage picture = window->grab().toImage();
        // Points on all four edges, within two pixels of the border of the 572 by 362 window, must
        // show the frame colour; (2, 2), just inside the frame, must be white.
        for (const QPoint point : {QPoint(0, 0), QPoint(1, 1), QPoint(571, 361), QPoint(570, 180),
                                   QPoint(286, 1), QPoint(286, 360), QPoint(1, 200)})
            EXPECT_EQ(picture.pixelColor(point), QColor(204, 91, 44))
                << point.x() << "," << point.y();
        EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));

        QLabel* screenCode = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Vok00111"))
                screenCode = label;
        ASSERT_NE(screenCode, nullptr);
        // The label must sit right of the window's middle (286 is half of 572), below the last key
        // row, whose bottom is 93 + 50 × 4 + 46 = 339, and no lower than 359, the last row inside
        // a two-pixel frame on a 362-pixel height.
        EXPECT_GT(screenCode->geometry().left(), 286);
        EXPECT_GT(screenCode->geometry().top(), 339) << "below the keypad";
        EXPECT_LE(screenCode->geometry().bottom(), 359) << "inside the frame";
        pressKey(window, Qt::Key_Escape);
    });
    EXPECT_TRUE(SelecComanda(QStringLiteral("0000000012")).isNull());
}

TEST_F(PickerWindowTest, KeypadAndKeyboardBuildTheListAndReturnHandsItBack)
{
    whenModalShown([&](QWidget* window) {
        EXPECT_FALSE(enterEnabled(window));
        touchDigits(window, QStringLiteral("13"));
        touchKey(window, 1, 3); // the comma never types
        EXPECT_EQ(buffer(window), QStringLiteral("13"));
        touchKey(window, 2, 3); // Corrigir
        EXPECT_EQ(buffer(window), QStringLiteral("1"));
        touchDigits(window, QStringLiteral("3"));
        // Adicionar pads the buffer to ten digits, lists the entry above the main comanda and then
        // clears the buffer.
        touchKey(window, 1, 4); // Adicionar
        EXPECT_EQ(entries(window), (QStringList{"0000000013", "0000000012"}));
        EXPECT_EQ(buffer(window), QString());
        EXPECT_TRUE(enterEnabled(window));

        // With the list focused, digits and Return still go to the code being keyed in.
        listOf(window)->setFocus();
        listOf(window)->setCurrentRow(0);
        typeKeys(window, QStringLiteral("2a1"));
        EXPECT_EQ(buffer(window), QStringLiteral("21"));
        // Return adds the buffered code; the new entry goes just above the main comanda, which
        // stays last.
        pressKey(window, Qt::Key_Return);
        EXPECT_EQ(entries(window), (QStringList{"0000000013", "0000000021", "0000000012"}));

        typeKeys(window, QStringLiteral("12345678901"));
        EXPECT_EQ(buffer(window), QStringLiteral("1234567890")) << "ten digits at most";
        // Backspace drops one digit; Delete then clears all that is left.
        pressKey(window, Qt::Key_Backspace);
        EXPECT_EQ(buffer(window), QStringLiteral("123456789"));
        pressKey(window, Qt::Key_Delete);
        EXPECT_EQ(buffer(window), QString());

        typeKeys(window, QStringLiteral("12"));
        // Keypad Enter acts like Return, and a code already listed raises the notice and still
        // empties the buffer.
        pressKey(window, Qt::Key_Enter);
        EXPECT_EQ(messages.texts(), QStringList{AlreadyListed});
        EXPECT_EQ(buffer(window), QString());

        // Touching an entry removes it, except for the main comanda, which raises its own notice
        // and stays.
        touchEntry(window, QStringLiteral("0000000013"));
        EXPECT_EQ(entries(window), (QStringList{"0000000021", "0000000012"}));
        touchEntry(window, QStringLiteral("0000000012"));
        EXPECT_EQ(messages.texts(), (QStringList{AlreadyListed, MainComanda}));
        EXPECT_EQ(entries(window), (QStringList{"0000000021", "0000000012"}));

        // Space takes the list's current entry off, as a touch does.
        listOf(window)->setFocus();
        listOf(window)->setCurrentRow(0);
        pressKey(window, Qt::Key_Space);
        EXPECT_EQ(entries(window), QStringList{"0000000012"});
        EXPECT_FALSE(enterEnabled(window));
        pressKey(window, Qt::Key_Return); // one comanda: Return only tries to add nothing
        EXPECT_TRUE(window->isVisible());

        // The first Return adds 21; the second, with the buffer empty and two entries listed,
        // confirms and closes the window.
        typeKeys(window, QStringLiteral("21"));
        pressKey(window, Qt::Key_Return);
        pressKey(window, Qt::Key_Return);
    });
    const QVariant chosen = SelecComanda(QStringLiteral("0000000012"));
    // The handed-back rows follow the list's order, and each row ends with its comanda label.
    EXPECT_EQ(packetRows(chosen), (QStringList{"0001|0000000002|0000000201|0000000021",
                                               "0001|0000000001|0000000101|0000000012"}));
    // Only the two notices raised inside the window are recorded; confirming adds none.
    EXPECT_EQ(messages.texts().size(), 2) << messages.texts().join('\n').toStdString();
}

TEST_F(PickerWindowTest, LeavingByEscapeOrSairHandsBackNothing)
{
    const std::function<void(QWidget*)> leaves[] = {
        [](QWidget* window) { pressKey(window, Qt::Key_Escape); },
        [](QWidget* window) { touchKey(window, 0, 4); },
        [](QWidget* window) { qobject_cast<QDialog*>(window)->close(); },
    };
    for (const auto& leave : leaves) {
        whenModalShown([&](QWidget* window) {
            // An entry is added first, so each way out discards a real choice rather than an empty
            // one.
            typeKeys(window, QStringLiteral("21"));
            pressKey(window, Qt::Key_Return);
            ASSERT_TRUE(enterEnabled(window));
            leave(window);
        });
        EXPECT_TRUE(SelecComanda(QStringLiteral("0000000012")).isNull());
        // No modal widget is left behind, so the next round's window opens fresh.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_F(PickerWindowTest, EveryControlIsNamedAndTabWalksTheListAndTheKeysVisibly)
{
    whenModalShown([&](QWidget* window) {
        EXPECT_EQ(badlySpokenControls(*window), QStringList());
        EXPECT_EQ(spokenName(*window, "sbtEnter"), "Confirmar");
        EXPECT_EQ(spokenName(*window, "sbt7"), "7");

        QListWidget* list = listOf(window);
        ASSERT_EQ(window->focusWidget(), list);
        // The list is grabbed once without focus and once with it, and the images must differ, so
        // focus is visibly drawn.
        const QImage unfocusedLook = [&] {
            list->clearFocus();
            return list->grab().toImage();
        }();
        list->setFocus();
        QApplication::processEvents();
        EXPECT_NE(list->grab().toImage(), unfocusedLook) << "the list shows it has the keyboard";

        // sbtEnter is disabled with one comanda: Tab passes it by.
        QStringList walked;
        // Four Tabs from the list visit the three enabled action keys and come back to the list,
        // so the digit keys lie outside the Tab chain.
        for (int step = 0; step < 4; ++step) {
            pressKey(window, Qt::Key_Tab);
            walked << window->focusWidget()->objectName();
        }
        EXPECT_EQ(walked, (QStringList{"sbtAdicionar", "sbtCorrigir", "sbtSair", "lstComandas"}));
        pressKey(window, Qt::Key_Escape);
    });
    EXPECT_TRUE(SelecComanda(QStringLiteral("0000000012")).isNull());
}

TEST_F(PickerWindowTest, AmountsLentByTheScreenStandBesideTheEntriesNotInThem)
{
    // Lends one amount per comanda, 10.0 + index, so row 0 gets 10.00 and row 1 gets 11.00.
    const ComandaAmountsHook::Scoped amounts(pickerComandaAmounts, [](int comandas) {
        QList<double> each;
        for (int k = 0; k < comandas; ++k)
            each << 10.0 + k;
        return each;
    });
    whenModalShown([&](QWidget* window) {
        typeKeys(window, QStringLiteral("21"));
        pressKey(window, Qt::Key_Return);
        EXPECT_EQ(entries(window), (QStringList{"0000000021", "0000000012"}));
        // The amounts appear as tooltips in reais with a decimal comma, while the entry text stays
        // the bare ten-digit label that touchEntry matches.
        EXPECT_EQ(listOf(window)->item(0)->toolTip(), "R$ 10,00");
        EXPECT_EQ(listOf(window)->item(1)->toolTip(), "R$ 11,00");
        // The main comanda's entry still reads as the main comanda.
        touchEntry(window, QStringLiteral("0000000012"));
        EXPECT_EQ(messages.texts(), QStringList{MainComanda});
        pressKey(window, Qt::Key_Escape);
    });
    EXPECT_TRUE(SelecComanda(QStringLiteral("0000000012")).isNull());
}

} // namespace
} // namespace dc::test
