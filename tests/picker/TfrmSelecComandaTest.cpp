/*
 * Tests the screen that picks comandas to split together, driving its handlers directly without
 * showing it. The Picker fixture builds a one-row parameter table for branch 0001 and store 01,
 * and makes it the source the screen reads its parameters from. It also captures every notice in a
 * recorder, so tests compare texts instead of showing message boxes. Tests set the main comanda's
 * label and call InicializaForm before typing, adding or removing codes. The result is checked
 * through lstComandas, lblBuffer and the rows of cdsComandas.
 */
#include "picker/TfrmSelecComanda.h"

#include "picker/PickerParameters.h"
#include "picker/SelecComanda.h"
#include "platform/errors/ModuleError.h"
#include "screen/OperationStop.h"
#include "shared/DataPacket.h"
#include "shared/MemoryTable.h"
#include "tests/support/RecordingMessageService.h"
#include "tests/support/SaleDatabase.h"

namespace dc::test {
namespace {

// The exact notice texts the screen shows; tests compare the recorded texts against these strings.
const QString AlreadyListed = QStringLiteral("Operação bloqueada. Comanda já selecionada.");
const QString Unknown = QStringLiteral("Comanda não cadastrada.");
const QString MainComanda =
    QStringLiteral("Operação bloqueada. Comanda principal não pode ser excluída.");

// The demo sale database, the split screen's parameters (branch 0001, store 01) and a
// recorder for every notice; the picker is opened on comanda A = 0000000012.
class Picker : public SaleDatabaseTest
{
protected:
    void SetUp() override
    {
        SaleDatabaseTest::SetUp();
        loadDemo();
        // Four and two characters, the widths of the branch and store codes used across the demo
        // data.
        parameters.setFields({FieldDef::text(QStringLiteral("CDFILIAL"), 4),
                              FieldDef::text(QStringLiteral("CDLOJA"), 2)});
        parameters.open();
        parameters.append();
        parameters.setValue(QStringLiteral("CDFILIAL"), QStringLiteral("0001"));
        parameters.setValue(QStringLiteral("CDLOJA"), QStringLiteral("01"));
        parameters.post();
    }

    void open(const QString& label = QStringLiteral("0000000012"))
    {
        // The label has to be set before InicializaForm, which checks the main comanda and lists
        // it.
        form.lblCmdPrincipal = label;
        form.InicializaForm();
    }

    void type(const QString& keys)
    {
        // Each character goes through FormKeyPress, as from the keyboard, so the screen's own
        // filtering applies.
        for (const QChar key : keys)
            form.FormKeyPress(key);
    }

    void add(const QString& code)
    {
        type(code);
        form.sbtAdicionarClick();
    }

    QStringList comandaRows()
    {
        QStringList rows;
        // Each row is joined with '|', as in "0001|0000000001|0000000102|0000000013", whose fourth
        // cell is the padded label that was typed.
        const DataPacket packet = DataPacket::fromVariant(form.cdsComandas.data());
        for (const QVariantList& row : packet.rows()) {
            QStringList cells;
            for (const QVariant& value : row)
                cells << value.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    MemoryTable parameters;
    // Declared after parameters and before form, so the hook is set before the screen is built
    // and, since members are destroyed in reverse order, removed only after the screen is gone.
    ParameterTableSource::Scoped parameterSource{splitScreenParameters,
                                                 [this] { return &parameters; }};
    RecordingMessageService messages;
    // Routes notices to the recorder for as long as the fixture lives.
    ScopedMessageService shown{messages};
    TfrmSelecComanda form;
};

TEST_F(Picker, AddedComandasGoAheadOfTheMainOneInTheOrderAdded)
{
    open();
    EXPECT_EQ(form.lstComandas, QStringList{"0000000012"});
    // Confirming needs at least two comandas, so it stays disabled while only the main one is
    // listed.
    EXPECT_FALSE(form.sbtEnterEnabled());
    EXPECT_TRUE(form.lblBuffer.isEmpty());

    add("13");
    EXPECT_TRUE(form.sbtEnterEnabled());
    add("21");
    // Added comandas go ahead of the main one in the order they were added, so the main one always
    // stays last.
    EXPECT_EQ(form.lstComandas, (QStringList{"0000000013", "0000000021", "0000000012"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(comandaRows(), (QStringList{"0001|0000000001|0000000102|0000000013",
                                          "0001|0000000002|0000000201|0000000021",
                                          "0001|0000000001|0000000101|0000000012"}));
}

TEST_F(Picker, SelecComandaHandsBackTheListInItsOrderOrNullWhenLeft)
{
    // The hook takes the place of showing the screen modally; it runs the operator's keys on the
    // live screen, which SelecComanda publishes in frmSelecComanda while it runs.
    const PickerWindowHook::Scoped operatorAddsTwo(showPickerModal, [](TfrmSelecComanda& f) {
        EXPECT_EQ(frmSelecComanda, &f);
        for (const QChar key : QStringLiteral("21"))
            f.FormKeyPress(key);
        // Return with digits in the buffer adds the comanda and empties the buffer.
        f.FormKeyDown(TfrmSelecComanda::KeyReturn); // adds
        f.FormKeyDown(TfrmSelecComanda::KeyReturn); // empty buffer, two listed: confirms
        EXPECT_TRUE(f.isCloseRequested());
    });
    const DataPacket chosen = DataPacket::fromVariant(SelecComanda(QStringLiteral("0000000012")));
    // SelecComanda clears the global once the screen is done.
    EXPECT_EQ(frmSelecComanda, nullptr);
    ASSERT_EQ(chosen.rowCount(), 2);
    EXPECT_EQ(chosen.rows().at(0).at(3).toString(), QStringLiteral("0000000021"));
    EXPECT_EQ(chosen.rows().at(1).at(3).toString(), QStringLiteral("0000000012"));

    // Both ways out, the exit button and Escape, must give a null result rather than an empty
    // list.
    for (const auto& leave :
         {std::function<void(TfrmSelecComanda&)>([](TfrmSelecComanda& f) { f.sbtSairClick(); }),
          std::function<void(TfrmSelecComanda&)>(
              [](TfrmSelecComanda& f) { f.FormKeyDown(TfrmSelecComanda::KeyEscape); })}) {
        const PickerWindowHook::Scoped operatorLeaves(showPickerModal, leave);
        EXPECT_TRUE(SelecComanda(QStringLiteral("0000000012")).isNull());
    }
}

TEST_F(Picker, AListedCodeInAnyLetterCaseIsRefusedAndClearsTheBuffer)
{
    // The label is not found among the demo comandas, so the main comanda is refused and the list
    // stays empty.
    open(QStringLiteral("RES0000001")); // a reservation never passes the check
    EXPECT_EQ(messages.texts(), QStringList{Unknown});
    EXPECT_TRUE(form.lstComandas.isEmpty()) << "the main comanda failed its check";

    open();
    messages.clear();
    // "12" is padded to "0000000012" before the check, which matches the listed main comanda:
    // refused, and the buffer is cleared.
    add("12");
    EXPECT_EQ(messages.texts(), QStringList{AlreadyListed});
    EXPECT_TRUE(form.lblBuffer.isEmpty());
    EXPECT_EQ(form.lstComandas, QStringList{"0000000012"});

    // Labels with letters reach the list only through the lookup's own spelling.
    exec("UPDATE COMANDAVEN SET DSCOMANDA = 'abc' WHERE NRCOMANDA = '0000000102'");
    form.lblBuffer = QStringLiteral("ABC");
    form.sbtAdicionarClick();
    EXPECT_EQ(messages.texts().last(), Unknown) << "the lookup compares exactly";
    form.cdsComandas.insert();
    // A row whose label has lowercase letters is put straight into the table, so the listed check
    // is reached without the lookup.
    form.cdsComandas.setValue(QStringLiteral("DSCOMANDA"), QStringLiteral("0000000abc"));
    form.cdsComandas.post();
    form.lblBuffer = QStringLiteral("ABC");
    form.sbtAdicionarClick();
    // The listed check ignores case and pads the typed code, so "ABC" matches "0000000abc".
    EXPECT_EQ(messages.texts().last(), AlreadyListed);
}

TEST_F(Picker, TheMainComandaStaysAndOthersCanBeTakenOff)
{
    open();
    add("13");
    add("21");
    // Index 2 is the last entry, the main comanda: removing it is refused and the buffer is
    // cleared.
    form.lstComandasClick(2);
    EXPECT_EQ(messages.texts(), QStringList{MainComanda});
    EXPECT_TRUE(form.lblBuffer.isEmpty());
    EXPECT_EQ(form.lstComandas.size(), 3);

    // Clicking an entry removes it; after the first click 0000000021 moves to index 0, and the
    // second click removes it too.
    form.lstComandasClick(0);
    EXPECT_EQ(form.lstComandas, (QStringList{"0000000021", "0000000012"}));
    EXPECT_TRUE(form.sbtEnterEnabled());
    form.lstComandasClick(0);
    EXPECT_EQ(form.lstComandas, QStringList{"0000000012"});
    EXPECT_FALSE(form.sbtEnterEnabled()) << "one comanda left";
    form.FormKeyDown(TfrmSelecComanda::KeyReturn);
    // Return with an empty buffer confirms only when two or more comandas are listed.
    EXPECT_FALSE(form.isCloseRequested()) << "Return with an empty buffer and one comanda";
}

TEST_F(Picker, AMainComandaThatFailedCanBeRemovedWhenItsSpellingDiffers)
{
    // Passed in unpadded, listed padded: the entry differs from the label, so it may go.
    open(QStringLiteral("12"));
    EXPECT_EQ(form.lstComandas, QStringList{"0000000012"});
    form.lstComandasClick(0);
    EXPECT_TRUE(form.lstComandas.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Picker, TypingKeepsTenDigitsAndIgnoresEverythingElse)
{
    open();
    // Only digits are kept, up to ten: "a" and "," are ignored, and the last "12" is dropped
    // because the buffer already holds ten digits.
    type("12a,3456789012");
    EXPECT_EQ(form.lblBuffer, QStringLiteral("1234567890"));
    // The comma button and a further digit are both ignored while the buffer is full.
    form.sbtVirgulaClick();
    form.sbtDigitClick('7');
    EXPECT_EQ(form.lblBuffer, QStringLiteral("1234567890"));
    // Backspace and Corrigir each remove one digit, leaving "12345678" before the 5 is added.
    form.FormKeyDown(TfrmSelecComanda::KeyBackspace);
    form.sbtCorrigirClick();
    form.sbtDigitClick('5');
    EXPECT_EQ(form.lblBuffer, QStringLiteral("123456785"));
    // Delete clears the whole buffer, and Corrigir on an empty buffer leaves it empty.
    form.FormKeyDown(TfrmSelecComanda::KeyDelete);
    EXPECT_TRUE(form.lblBuffer.isEmpty());
    form.sbtCorrigirClick();
    EXPECT_TRUE(form.lblBuffer.isEmpty());
}

TEST_F(Picker, SeveralLookupRowsTakeTheFirst)
{
    // A second sale of the branch and store with a comanda of the same label.
    exec("INSERT INTO VENDAREST VALUES ('0001', '0000000009', '01', 1, 1)");
    // The new sale has the same branch and store, so the label 0000000013 now matches two rows in
    // the lookup.
    exec("INSERT INTO COMANDAVEN VALUES ('0001', '0000000009', '0000000901', '0000000013', '1')");
    open();
    add("13");
    // Added comandas are listed first, so the first row is the one just added; its number must
    // match the lookup's first row.
    form.cdsComandas.first();
    const QString taken = form.cdsComandas.asString(QStringLiteral("NRCOMANDA"));
    EXPECT_EQ(form.cdsValComanda.recordCount(), 2);
    form.cdsValComanda.first();
    EXPECT_EQ(taken, form.cdsValComanda.asString(QStringLiteral("NRCOMANDA")));
}

TEST_F(Picker, WithoutParametersTheLookupRunsWithEmptyCodes)
{
    // A source that gives no table makes the branch and store codes empty.
    const ParameterTableSource::Scoped none(splitScreenParameters,
                                            []() -> const MemoryTable* { return nullptr; });
    exec("INSERT INTO VENDAREST VALUES ('', '0000000009', '', 1, 1)");
    // Only rows with an empty branch and store match, so demo comanda 0000000012, under branch
    // 0001, is unknown, while label 77 is found.
    exec("INSERT INTO COMANDAVEN VALUES ('', '0000000009', '0000000901', '0000000077', '1')");
    open();
    EXPECT_EQ(form.branchCode(), QString());
    EXPECT_EQ(messages.texts(), QStringList{Unknown});
    add("77");
    EXPECT_EQ(form.lstComandas, QStringList{"0000000077"});
}

TEST_F(Picker, ALookupFailureIsReportedThenTreatedAsUnknown)
{
    open();
    // Dropping the table makes the lookup itself fail rather than find nothing.
    exec("DROP TABLE COMANDAVEN");
    add("13");
    ASSERT_EQ(messages.calls().size(), 2);
    // The error notice names the function, the unit and the arguments joined with '-' as branch,
    // store and padded code.
    EXPECT_TRUE(messages.texts().at(0).startsWith(
        QStringLiteral("Erro em getValComanda (Cli_Vok00111) com argumentos 0001-01-0000000013")))
        << messages.texts().at(0).toStdString();
    EXPECT_EQ(messages.texts().at(1), Unknown);
    // The Unknown notice uses the picker's notice row, 002, the same as the error path below.
    EXPECT_EQ(messages.calls().at(1).argument7, QStringLiteral("002"));
    EXPECT_EQ(form.lstComandas, QStringList{"0000000012"});
    EXPECT_TRUE(form.lblBuffer.isEmpty()) << "an unknown comanda empties the buffer";
}

TEST_F(Picker, EventsRunByTheSplitScreensRuleAndEachOneTellsTheWindow)
{
    open();
    int changes = 0;
    QObject::connect(&form, &TfrmSelecComanda::changed, [&] { ++changes; });
    messages.clear();

    // runEvent answers true when the handler returns normally.
    EXPECT_TRUE(form.runEvent(&TfrmSelecComanda::sbtCorrigirClick));
    // An operation stop ends the event without any notice and answers false.
    EXPECT_FALSE(form.runEvent([] { operationStop(); }));
    EXPECT_TRUE(messages.calls().isEmpty()) << "an operation stop is silent";
    EXPECT_FALSE(form.runEvent([&] {
        form.cdsComandas.edit();
        throw ModuleError(ModuleError::Kind::RequestRefused, QStringLiteral("Falhou."));
    }));
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_EQ(messages.calls().first().text, "Falhou.");
    EXPECT_EQ(messages.calls().first().argument7, "002") << "the picker's notice row";
    EXPECT_EQ(form.cdsComandas.state(), MemoryTable::State::Browse)
        << "the edit it left is dropped";
    // Each of the three runs signals the window once, whether it succeeded or failed.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(form.isAccepted());
    form.runEvent(&TfrmSelecComanda::sbtSairClick);
    // Leaving closes the comanda table, so the screen no longer counts as accepted.
    EXPECT_FALSE(form.isAccepted()) << "leaving closes the table: no comandas";
}

} // namespace
} // namespace dc::test
