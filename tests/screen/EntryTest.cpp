/*
 * Tests the DividirConta entry point, which builds the split screen, shows it modally through
 * showModalHook, then destroys it and answers true or false. The fixture logs every cursor change
 * the entry makes, so each test can check the busy-then-default pair around a call. The modal hook
 * stands in for the operator and runs inside the call. Assertions there see the screen alive, with
 * frmDividirConta pointing at the form and boCriado true; assertions after call() see both
 * cleared. Start-up failures answer false with one notice whose argument7 is "002", and they never
 * reach the modal hook.
 */
#include "screen/DividirContaEntry.h"
#include "screen/ScreenHooks.h"
#include "tests/screen/ScreenFixture.h"

namespace dc::test {
namespace {

class Entry : public ScreenTest
{
protected:
    // Installs the cursor hook after the base setup. Each cursor change is logged as "busy" for
    // ScreenCursor::Busy and as "default" for any other value.
    void SetUp() override
    {
        ScreenTest::SetUp();
        cursor.emplace(screenCursorHook, [this](ScreenCursor c) {
            cursors << (c == ScreenCursor::Busy ? "busy" : "default");
        });
    }
    // Releases the hook in reverse order of SetUp, before the base fixture is torn down.
    void TearDown() override
    {
        cursor.reset();
        ScreenTest::TearDown();
    }

    // Runs the entry on a fixed item packet. The arguments are the comanda number 0000000101, the
    // label 0000000012, the division mode (default "2") and a fourth argument. The first test
    // shows that this fourth argument does not make the call fail.
    bool call(const QString& mode = QStringLiteral("2"))
    {
        return DividirConta(itemsOf("0000000001", "0000000101"),
                            QVariantList{"0000000101", "0000000012", mode, "ignored"});
    }

    QStringList cursors;
    // Kept in an optional so SetUp can emplace it with a lambda that captures this, and TearDown
    // can drop it early.
    std::optional<ScreenCursorHook::Scoped> cursor;
};

TEST_F(Entry, ShowsTheStartedScreenThenDestroysIt)
{
    int shown = 0;
    const ShowModalHook::Scoped modal(showModalHook, [&](TfrmDividirConta& form) {
        ++shown;
        EXPECT_EQ(&form, frmDividirConta);
        EXPECT_TRUE(boCriado);
        EXPECT_EQ(form.dsComanda, "0000000012");
        EXPECT_EQ(form.idModoDivisao, "2");
        // The standard comanda's table has four positions.
        EXPECT_EQ(form.cdsPosicao.recordCount(), 4);
        // The operator marks, splits and leaves.
        ASSERT_TRUE(form.cdsItProdVend.locate("NRPRODCOMVEN", "000001"));
        // locate has put the cursor on item 000001, so the double click marks it. The IDCHECK
        // title click marks every position, and confirm splits the item among them, which enables
        // undo.
        form.runEvent(&TfrmDividirConta::dbgProdutoDblClick);
        form.runEvent([&] { form.dbgPosicaoTitleClick("IDCHECK"); });
        EXPECT_TRUE(form.runEvent(&TfrmDividirConta::sbtConfirmarClick));
        EXPECT_TRUE(form.sbtCancelarEnabled());
        // Leaving only requests the close. No real window loop runs, so the hook calls FormClose
        // itself, and that is what clears boCriado.
        form.runEvent(&TfrmDividirConta::sbtSairClick);
        EXPECT_TRUE(form.isCloseRequested());
        form.FormClose();
        EXPECT_FALSE(boCriado);
    });
    EXPECT_TRUE(call());
    EXPECT_EQ(shown, 1);
    // Any notice fails the test, and the failure message prints every notice text.
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(frmDividirConta, nullptr);
    EXPECT_FALSE(boCriado);
    // Exactly one busy/default pair for the whole call, however many events ran inside it.
    EXPECT_EQ(cursors, (QStringList{"busy", "default"}));
    // The marked item split among all four positions leaves four rows whose origin is item 000001.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRPRODORIG = '000001' AND "
                   "NRCOMANDA = '0000000101'"),
              QStringList{"4"});
}

TEST_F(Entry, WithNoWindowTheScreenClosesAtOnce)
{
    // With no modal hook installed, the call still answers true and tears the screen down at once.
    EXPECT_TRUE(call());
    EXPECT_EQ(frmDividirConta, nullptr);
    EXPECT_FALSE(boCriado);
}

TEST_F(Entry, AnErrorInAnEventWhileShownKeepsTheScreenOpen)
{
    const ShowModalHook::Scoped modal(showModalHook, [&](TfrmDividirConta& form) {
        // The picker answers a bare number instead of target rows. The comanda button then fails
        // with one notice, but the screen stays open and the next event still succeeds.
        const ComandaPickerHook::Scoped picker(comandaPickerHook,
                                               [](const QString&) { return QVariant(7); });
        EXPECT_FALSE(form.runEvent(&TfrmDividirConta::sbtComandaClick));
        EXPECT_EQ(messages.calls().size(), 1);
        EXPECT_EQ(frmDividirConta, &form);
        EXPECT_TRUE(boCriado);
        EXPECT_TRUE(form.runEvent(&TfrmDividirConta::sbtPosicaoClick));
        EXPECT_TRUE(form.isPositionPanelShown());
    });
    EXPECT_TRUE(call());
    EXPECT_EQ(messages.calls().size(), 1);
    // A notice raised by a screen event has an empty argument7; only the entry's own notices carry
    // "002".
    EXPECT_EQ(messages.calls().first().argument7, "") << "a screen notice, not the entry's";
}

TEST_F(Entry, StartUpErrorsAreShownWithTheEntryNoticeAndAnswerFalse)
{
    // Each case breaks one start-up input. The parameters file may lack a field (in JSON or in the
    // XML packet form), be unparsable, or be non-text bytes. The items packet may have comanda
    // fields, or item fields with no rows. Or the sale may have no position count.
    struct Case
    {
        std::function<void()> arrange;
        QVariant items;
        QString shown; // a part of the notice
    };
    const QVariant items = itemsOf("0000000001", "0000000101");
    const QList<Case> cases = {
        {[&] {
             writeParameters(R"({"fields":[{"name":"CDFILIAL","type":"string","size":4},
                 {"name":"CDLOJA","type":"string","size":4},
                 {"name":"CDPRODCONSUM","type":"string","size":10},
                 {"name":"CDPRODCONSUF","type":"string","size":10}],
                 "rows":[["0001","01","",""]]})");
         },
         items, "não tem o campo CDPRODCOUVER"},
        {[&] { writeParameters("{not json"); }, items, "arquivo de parâmetros"},
        {[&] {
             writeParameters("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                             "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"4\"/>"
                             "<FIELD attrname=\"CDLOJA\" fieldtype=\"string\" WIDTH=\"4\"/>"
                             "</FIELDS></METADATA><ROWDATA><ROW CDFILIAL=\"0001\" CDLOJA=\"01\"/>"
                             "</ROWDATA></DATAPACKET>");
         },
         items, "não tem o campo CDPRODCONSUM"},
        {[&] {
             QFile file(parametersPath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // Six raw bytes that are neither JSON nor XML. The expected notice is the one for the
             // binary saved-table form.
             file.write(QByteArray("\x96\x19\xE0\xBD\x01\x00", 6));
         },
         items, "forma binária de tabela salva, que não é lida"},
        {[] {}, DataPacket(comandaRowFields()).toVariant(), "O pacote de itens não tem o campo"},
        {[] {}, DataPacket(itemRowDeliveredFields()).toVariant(),
         "A comanda não tem itens para dividir."},
        {[&] { exec("UPDATE VENDAREST SET NRPOSICAOMESA = NULL"); }, items,
         "Não foi possível saber quantas posições tem a mesa desta comanda."},
    };
    int shown = 0;
    const ShowModalHook::Scoped modal(showModalHook, [&](TfrmDividirConta&) { ++shown; });
    for (const Case& c : cases) {
        // Notices, the cursor log and the parameters file are reset before each arrange, so a case
        // sees only its own breakage.
        messages.clear();
        cursors.clear();
        writeParameters(standardParameters());
        c.arrange();
        // Passes exactly three arguments, which is enough: a failure here comes only from the
        // arranged breakage.
        EXPECT_FALSE(DividirConta(c.items, QVariantList{"0000000101", "0000000012", "2"}));
        ASSERT_EQ(messages.calls().size(), 1) << c.shown.toStdString();
        const MessageCall& notice = messages.calls().first();
        EXPECT_TRUE(notice.text.contains(c.shown)) << notice.text.toStdString();
        EXPECT_EQ(notice.argument7, "002");
        EXPECT_EQ(notice.kind, TTipoMsg::Informacao);
        // Even a failing start-up sets the busy cursor and restores it.
        EXPECT_EQ(cursors, (QStringList{"busy", "default"}));
        EXPECT_EQ(frmDividirConta, nullptr);
        EXPECT_FALSE(boCriado);
    }
    // No failing case ever shows the screen.
    EXPECT_EQ(shown, 0);
}

TEST_F(Entry, AShortArgumentListIsAnError)
{
    // Two arguments are too few, and the entry rejects them with its own "002" notice.
    EXPECT_FALSE(DividirConta(itemsOf("0000000001", "0000000101"),
                              QVariantList{"0000000101", "0000000012"}));
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_EQ(messages.calls().first().argument7, "002");
}

TEST_F(Entry, ACallWhileAScreenIsOpenLeavesThatScreenAlone)
{
    const ShowModalHook::Scoped modal(showModalHook, [&](TfrmDividirConta& form) {
        // A re-entrant call made while the screen is shown answers false with the "already open"
        // notice and leaves the open screen untouched. The outer call then finishes normally.
        EXPECT_FALSE(call());
        EXPECT_EQ(frmDividirConta, &form);
        EXPECT_TRUE(boCriado);
    });
    EXPECT_TRUE(call());
    EXPECT_EQ(messages.texts(), QStringList{"A tela Dividir Conta já está aberta."});
    EXPECT_EQ(frmDividirConta, nullptr);
}

} // namespace
} // namespace dc::test
