/*
 * Checks that the split-bill screen, with the picker installed, divides an item between the
 * comandas keyed into the real picker window. Inside the screen's modal hook, the test selects
 * item 000001, opens the picker from the comanda button, keys 21 and confirms, then confirms the
 * split and leaves. The database must then hold the item's two shares and no longer hold the
 * source row.
 */
#include "picker/SelecComanda.h"
#include "picker/window/PickerWindow.h"
#include "screen/DividirContaEntry.h"
#include "screen/ScreenHooks.h"
#include "tests/platform/widgets/ModalDriver.h"
#include "tests/screen/ScreenFixture.h"

namespace dc::test {
namespace {

// The split-bill screen of the demo comanda 0000000012 in split mode "1", with the picker
// installed as the package installs it: its comanda button opens the real window.
class SplitIntoPickedComandas : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        installPickerWindow();
    }
    void TearDown() override
    {
        // installPickerWindow is not scoped, so both hooks it set are cleared by hand before the
        // base fixture tears down.
        showPickerModal.install({});
        comandaPickerHook.install({});
        ScreenTest::TearDown();
    }
};

TEST_F(SplitIntoPickedComandas, TheComandasKeyedInThePickerReceiveTheShares)
{
    const ShowModalHook::Scoped modal(showModalHook, [&](TfrmDividirConta& form) {
        ASSERT_TRUE(form.cdsItProdVend.locate(QStringLiteral("NRPRODCOMVEN"), "000001"));
        form.runEvent(&TfrmDividirConta::dbgProdutoDblClick);

        whenModalShown([](QWidget* picker) {
            EXPECT_EQ(picker->windowTitle(), QStringLiteral("Selecionar Comanda"));
            // The first Return adds 21 above the main comanda, and the second, with the buffer
            // empty, confirms the picker.
            for (const Qt::Key key : {Qt::Key_2, Qt::Key_1, Qt::Key_Return, Qt::Key_Return})
                pressKey(picker, key);
        });
        EXPECT_TRUE(form.runEvent(&TfrmDividirConta::sbtComandaClick));
        EXPECT_EQ(column(form.cdsComandas, QStringLiteral("DSCOMANDA")),
                  QStringLiteral("0000000021|0000000012"));

        EXPECT_TRUE(form.runEvent(&TfrmDividirConta::sbtConfirmarClick));
        EXPECT_TRUE(form.sbtCancelarEnabled());
        form.runEvent(&TfrmDividirConta::sbtSairClick);
        form.FormClose();
    });
    EXPECT_TRUE(DividirConta(itemsOf("0000000001", "0000000101"),
                             QVariantList{"0000000101", "0000000012", "1"}));
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join('\n').toStdString();
    // Two shares of 0.5, one kept in 0000000101 and one in 0000000201, both tracing back to
    // comanda 0000000012.
    EXPECT_EQ(rows("SELECT NRCOMANDA, QTPRODCOMVEN, DSCOMANDAORI FROM ITCOMANDAVEN WHERE "
                   "NRPRODCOMORI = '000001' AND NRCOMANDAORI = '0000000101' ORDER BY NRCOMANDA"),
              (QStringList{"0000000101|0.5|0000000012", "0000000201|0.5|0000000012"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' AND "
                   "NRPRODCOMVEN = '000001'"),
              QStringList{"0"})
        << "the source row gave way to the shares";
}

} // namespace
} // namespace dc::test
