/*
 * Checks how the split-bill screen starts: which items, positions and parameters InicializaForm
 * loads, which mode buttons and undo button it enables, how it reads the parameters file in JSON
 * or XML data-packet form or copes with its absence, and what the message table holds. Most cases
 * go through the fixture's start on demo comanda 0000000101 of sale 1.
 */
#include "screen/ScreenLayout.h"
#include "screen/ScreenMessages.h"
#include "tests/screen/ScreenFixture.h"

namespace dc::test {
namespace {

using StartUp = ScreenTest;

TEST_F(StartUp, LoadsItemsUnmarkedInNumberOrderWithPositionsAndParameters)
{
    // The host's packet may carry marks; the screen starts with every mark cleared.
    const QVariant items =
        markedItems(module(), "0001", "0000000001", "0000000101", {"000001", "000005"});
    // Built directly rather than through start, so the packet from markedItems, with items 000001
    // and 000005 marked, is what the screen receives.
    TfrmDividirConta form;
    form.InicializaForm(items, "0000000101", "2");

    // Seven items, listed by item number.
    EXPECT_EQ(column(form.cdsItProdVend, "NRPRODCOMVEN"),
              "000001|000002|000003|000004|000005|000006|000009");
    EXPECT_EQ(column(form.cdsItProdVend, "IDCHECK"), "N|N|N|N|N|N|N");
    // The cursor starts on the first row; recNo counts from 1.
    EXPECT_EQ(form.cdsItProdVend.recNo(), 1);
    // Four positions, from the demo sale's table position count.
    EXPECT_EQ(column(form.cdsPosicao, "NRLUGARMESA"), "01|02|03|04");
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|N|N|N");
    EXPECT_EQ(form.nrProdMarcados, 0);
    EXPECT_EQ(form.nrPosMarcadas, 0);
    EXPECT_EQ(form.idModoDivisao, "2");
    EXPECT_EQ(form.cdFilial, "0001");
    EXPECT_EQ(form.cdLoja, "01");
    EXPECT_EQ(form.cdProdCouver, "0000000009");
    EXPECT_EQ(form.cdProdConsum, "0000000020");
    EXPECT_EQ(form.cdProdConsuf, "0000000021");
    // The position panel starts moved out of sight.
    EXPECT_EQ(form.panPosicaoPos(), layout::positionPanelHidden);
    EXPECT_FALSE(form.isPositionPanelShown());
    // 3 x 12.50 - 1.00, and a null discount and surcharge counting as 0.
    ASSERT_TRUE(form.cdsItProdVend.locate("NRPRODCOMVEN", "000002"));
    EXPECT_DOUBLE_EQ(form.cdsItProdVend.asFloat("TOTAL"), 36.5);
    ASSERT_TRUE(form.cdsItProdVend.locate("NRPRODCOMVEN", "000003"));
    EXPECT_DOUBLE_EQ(form.cdsItProdVend.asFloat("TOTAL"), 12.0);
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(StartUp, SplitModeChoosesTheModeButtons)
{
    struct Case
    {
        QString mode;
        bool posicao;
        bool comanda;
    };
    // Mode 1 enables only the comanda button, mode 2 only the position button, while 3 and an
    // empty mode enable neither; confirm is enabled in every case.
    for (const Case& c : {Case{"1", false, true}, Case{"2", true, false}, Case{"3", false, false},
                          Case{"", false, false}}) {
        // Each call to start replaces the screen of the previous case.
        TfrmDividirConta& form = start(c.mode);
        EXPECT_EQ(form.sbtPosicaoEnabled(), c.posicao) << c.mode.toStdString();
        EXPECT_EQ(form.sbtComandaEnabled(), c.comanda) << c.mode.toStdString();
        EXPECT_TRUE(form.sbtConfirmarEnabled());
    }
}

TEST_F(StartUp, UndoButtonFollowsTheSharesOfTheComanda)
{
    // The default comanda 0000000101 holds no shares from a split, so undo starts disabled.
    EXPECT_FALSE(start("2").sbtCancelarEnabled());
    // Comanda 102 holds two shares of an earlier split among positions.
    EXPECT_TRUE(start("2", "0000000102", "0000000013").sbtCancelarEnabled());
}

TEST_F(StartUp, PositionsAreTheWidthTwoTextsOfTheHighestPositionInTextOrder)
{
    // With 12 positions the texts are padded to two digits, so text order matches number order: 01
    // through 12.
    exec("UPDATE VENDAREST SET NRPOSICAOMESA = 12 WHERE NRVENDAREST = '0000000001'");
    EXPECT_EQ(column(start("2").cdsPosicao, "NRLUGARMESA"), "01|02|03|04|05|06|07|08|09|10|11|12");
    // A position count of 0 gives an empty position table.
    exec("UPDATE VENDAREST SET NRPOSICAOMESA = 0 WHERE NRVENDAREST = '0000000001'");
    EXPECT_EQ(start("2").cdsPosicao.recordCount(), 0);
}

// Tills that keep the parameters as a saved table in the XML data-packet form, here in
// ISO-8859-1 with the row state and a field the screen does not read.
TEST_F(StartUp, ParametersAreReadFromTheXmlFormOfTheSavedTable)
{
    QFile file(parametersPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written with toLatin1, so the accented letter in NMLOJA is a single ISO-8859-1 byte, as the
    // header declares.
    file.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
                       "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"4\"/>"
                       "<FIELD attrname=\"CDLOJA\" fieldtype=\"string\" WIDTH=\"4\"/>"
                       "<FIELD attrname=\"NMLOJA\" fieldtype=\"string\" WIDTH=\"30\"/>"
                       "<FIELD attrname=\"CDPRODCOUVER\" fieldtype=\"string\" WIDTH=\"10\"/>"
                       "<FIELD attrname=\"CDPRODCONSUM\" fieldtype=\"string\" WIDTH=\"10\"/>"
                       "<FIELD attrname=\"CDPRODCONSUF\" fieldtype=\"string\" WIDTH=\"10\"/>"
                       "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                       "<ROW RowState=\"4\" CDFILIAL=\"0001\" CDLOJA=\"01\" NMLOJA=\"Salão\" "
                       "CDPRODCOUVER=\"0000000009\" CDPRODCONSUM=\"0000000020\" "
                       "CDPRODCONSUF=\"0000000021\"/></ROWDATA></DATAPACKET>")
            .toLatin1());
    // Closed so the whole packet is on disk before the screen reads it.
    file.close();
    const TfrmDividirConta& form = start("2");
    EXPECT_EQ(form.cdFilial, "0001");
    EXPECT_EQ(form.cdLoja, "01");
    EXPECT_EQ(form.cdProdCouver, "0000000009");
    EXPECT_EQ(form.cdProdConsuf, "0000000021");
}

TEST_F(StartUp, WithoutAParametersFileEveryParameterIsEmpty)
{
    // QFile::remove fails when the file is absent, so this also confirms SetUp wrote it.
    ASSERT_TRUE(QFile::remove(parametersPath()));
    TfrmDividirConta& form = start("2");
    EXPECT_TRUE(form.cdFilial.isEmpty());
    EXPECT_TRUE(form.cdLoja.isEmpty());
    EXPECT_TRUE(form.cdProdCouver.isEmpty());
    EXPECT_TRUE(form.cdsParametrosPim.isEmpty());
    // With no couvert code the couvert item is an ordinary one.
    toggleItem("000004");
    EXPECT_EQ(form.cdsItProdVend.asString("IDCHECK"), "S");
}

TEST_F(StartUp, MessageTableHoldsTheElevenTexts)
{
    const TMessages messages = splitScreenMessages();
    // Eleven entries; the lookups below check four of them.
    EXPECT_EQ(messages.Messages.size(), 11);
    // The key is built from two parts joined by the 0x1F character.
    EXPECT_EQ(messages.Msg(QStringLiteral("INF_QTD") + QChar(0x1F) + QStringLiteral("_DIV")),
              "Informe a quantidade de pessoas.");
    EXPECT_FALSE(messages.contains("INF_QTD_DIV")) << "the key holds 0x1F, not an underscore";
    EXPECT_EQ(messages.Msg("POS_INF"), "Selecione ao menos duas posições.");
    EXPECT_EQ(messages.Msg("DIVISAO_INV"),
              "Não foi possível dividir os seguintes produtos, pois os valores finais serão "
              "menores ou iguais a zero: %s");
    EXPECT_EQ(messages.Msg("CANC_CMD_ORIG"),
              "Operação bloqueada! O cancelamento deve ser feito pela comanda de origem.");
}

} // namespace
} // namespace dc::test
