// Requests the split refuses whole, in both modes, before a row is written: an item named
// twice, targets that name no comanda, and values no till can hold.

#include "SplitTestData.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "shared/DataPacket.h"

namespace dc::test {
namespace {

class RefusedRequest : public SplitTest
{
protected:
    const QStringList Source{"0001", "0000000001", "0000000101", "0000000012"};
    const QStringList Other{"0001", "0000000002", "0000000201", "0000000021"};

    // The split answer in either mode, to the source comanda itself twice or to two positions.
    QVariant split(bool byComandas, const QVariant& items)
    {
        return byComandas ? setDividirContaCMD(items, targetRows({Source, Other}), "0000000012")
                          : setDividirConta(items, positionRows(2, {"01", "02"}));
    }

    // The marked items of the comanda with one cell of one row changed, or rows added.
    QVariant changedRequest(const QStringList& numbers,
                            const std::function<void(DataPacket&, QList<QVariantList>&)>& change)
    {
        DataPacket packet = DataPacket::fromVariant(marked(numbers));
        QList<QVariantList> itemRows = packet.rows();
        change(packet, itemRows);
        return DataPacket(packet.fields(), itemRows).toVariant();
    }

    // The answer is this text, and not a row of the database changed.
    void expectRefused(const std::function<QVariant()>& call, const QString& text)
    {
        const QString before = snapshot();
        const QVariant answer = call();
        EXPECT_EQ(answer.typeId(), QMetaType::QString);
        EXPECT_EQ(answer.toString(), text);
        EXPECT_EQ(snapshot(), before);
    }
};

// Split twice in one request, the item's component rows were saved and then dropped, so an
// undo gave the item back without them.
TEST_F(RefusedRequest, AnItemNamedTwiceIsRefusedWhole)
{
    addTwoItems();
    const QVariant twice =
        changedRequest({"000001", "000002"}, [](DataPacket& packet, QList<QVariantList>& rows) {
            const int number = packet.fieldIndex("NRPRODCOMVEN");
            for (const QVariantList& row : QList<QVariantList>(rows)) {
                if (row.at(number) == QStringLiteral("000002"))
                    rows << row;
            }
        });
    for (const bool byComandas : {false, true}) {
        SCOPED_TRACE(byComandas ? "into comandas" : "among positions");
        expectRefused([&] { return split(byComandas, twice); },
                      "O produto 1002 - Cerveja aparece mais de uma vez no pedido de divisão. "
                      "Nada foi dividido.");
    }
}

TEST_F(RefusedRequest, TargetsThatNameNoComandaOfTheBranchAreRefusedWhole)
{
    addTwoItems();
    struct Case
    {
        const char* name;
        QStringList target;
        const char* text;
    };
    const Case cases[] = {
        {"unknown comanda",
         {"0001", "0000000002", "0000000999", "0000000099"},
         "A comanda de destino 0000000999 (venda 0000000002, filial 0001) não existe. Nada foi "
         "dividido."},
        {"comanda of another sale",
         {"0001", "0000000001", "0000000201", "0000000021"},
         "A comanda de destino 0000000201 (venda 0000000001, filial 0001) não existe. Nada foi "
         "dividido."},
        {"another branch",
         {"0002", "0000000002", "0000000201", "0000000021"},
         "A comanda de destino 0000000201 (venda 0000000002, filial 0002) não é da filial 0001 "
         "do produto. Nada foi dividido."},
        {"null keys",
         {},
         "A comanda de destino da linha 2 do pedido está sem filial, venda ou comanda. Nada foi "
         "dividido."},
        {"empty keys",
         {"0001", "", "  ", "0000000021"},
         "A comanda de destino da linha 2 do pedido está sem filial, venda ou comanda. Nada foi "
         "dividido."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(
            [&] {
                return setDividirContaCMD(marked({"000001", "000002"}),
                                          targetRows({Source, c.target, Other}), "0000000012");
            },
            QString::fromUtf8(c.text));
    }
}

TEST_F(RefusedRequest, ValuesNoTillCanHoldAreAnInvalidRequest)
{
    addTwoItems();
    // Values that are not finite never get this far: a data packet refuses them.
    struct Case
    {
        const char* field;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"QTPRODCOMVEN", -1, "a quantidade do produto 1002 - Cerveja (-1)"},
        {"QTPRODCOMVEN", 1e12, "a quantidade do produto 1002 - Cerveja (1e+12)"},
        {"VRDESCCOMVEN", -0.01, "o desconto do produto 1002 - Cerveja (-0.01)"},
        {"VRDESCCOMVEN", 1e13, "o desconto do produto 1002 - Cerveja (1e+13)"},
        {"VRACRCOMVEN", -5, "o acréscimo do produto 1002 - Cerveja (-5)"},
    };
    for (const bool byComandas : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value) +
                         (byComandas ? " into comandas" : " among positions"));
            const QVariant request = changedRequest(
                {"000001", "000002"}, [&](DataPacket& packet, QList<QVariantList>& rows) {
                    rows[1][packet.fieldIndex(c.field)] = c.value;
                });
            expectRefused([&] { return split(byComandas, request); },
                          QStringLiteral("Pedido de divisão inválido: %1 não é um valor aceito. "
                                         "Nada foi dividido.")
                              .arg(QString::fromUtf8(c.text)));
        }
    }
    // The largest values a till holds still split.
    exec("UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 999999999999.998, VRDESCCOMVEN = 0 "
         "WHERE NRPRODCOMVEN = '000001'");
    refusedList(setDividirConta(marked({"000001"}), positionRows(2, {"01", "02"})));
}

} // namespace
} // namespace dc::test
