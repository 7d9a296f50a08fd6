#pragma once

#include "platform/db/FaultInjection.h"
#include "tests/support/SaleDatabase.h"

#include <functional>

namespace dc::test {

// Branch 0001, store 01: sale 0000000001 with comanda 0000000101 (label 0000000012) and
// sale 0000000002 with comandas 0000000201 and 0000000202 (labels 0000000021, 0000000022);
// a few products.
class SplitTest : public SaleDatabaseTest
{
protected:
    void SetUp() override
    {
        SaleDatabaseTest::SetUp();
        for (const char* product :
             {"('0000000001', '1001', 'Picanha', 'S')", "('0000000002', '1002', 'Cerveja', 'S')",
              "('0000000003', '1003', 'Bala', 'S')"}) {
            exec(QStringLiteral("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, "
                                "IDCOBTXSERV) VALUES ") +
                 QString::fromLatin1(product));
        }
        exec(QStringLiteral("INSERT INTO VENDAREST VALUES ('0001', '0000000001', '01', 1, 4)"));
        exec(QStringLiteral("INSERT INTO VENDAREST VALUES ('0001', '0000000002', '01', 2, 4)"));
        exec(QStringLiteral(
            "INSERT INTO COMANDAVEN VALUES ('0001', '0000000001', '0000000101', '0000000012', '1')"));
        exec(QStringLiteral(
            "INSERT INTO COMANDAVEN VALUES ('0001', '0000000002', '0000000201', '0000000021', '1')"));
        exec(QStringLiteral(
            "INSERT INTO COMANDAVEN VALUES ('0001', '0000000002', '0000000202', '0000000022', '1')"));
    }

    void addItem(const ItemSpec& item, const QString& sale = QStringLiteral("0000000001"),
                 const QString& comanda = QStringLiteral("0000000101"))
    {
        exec(itemInsert(sale, comanda, item));
    }

    // Items 000001 (1 x 3.00, discount 0.10) and 000002 (2 x 7.00, surcharge 0.05, with one
    // component row) in comanda 0000000101.
    void addTwoItems()
    {
        addItem({.number = "000001", .quantity = 1, .price = 3.00, .discount = 0.10});
        addItem({.number = "000002",
                 .quantity = 2,
                 .price = 7.00,
                 .surcharge = 0.05,
                 .product = "0000000002"});
        exec("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', '0000000101', '000002', "
             "'0000000003', 1, 0.5, 0.10, 'Arroz', 'obs')");
    }

    QVariant marked(const QStringList& numbers)
    {
        return markedItems(module(), QStringLiteral("0001"), QStringLiteral("0000000001"),
                           QStringLiteral("0000000101"), numbers);
    }

    // What a split or undo answered, and the refreshed items it handed back (if any).
    struct Outcome
    {
        QVariant answer;
        QVariant refreshed;
    };

    // Makes statement k of `call` fail for k = 1, 2, ... until the call runs clean. A failure
    // before the commit must answer the error text and leave the database as it was; a
    // failure in the read after the commit leaves the operation standing with the error
    // text where the refreshed items go.
    void expectEveryFailureRollsBack(const std::function<Outcome()>& call, int leastStatements)
    {
        const QString before = snapshot();
        for (int k = 1;; ++k) {
            fault::failExecution(k);
            const Outcome outcome = call();
            const bool injected = fault::executionCount() >= k;
            fault::disarm();
            const bool failed = outcome.answer.typeId() == QMetaType::QString;
            if (!injected) {
                EXPECT_FALSE(failed) << outcome.answer.toString().toStdString();
                EXPECT_GT(k, leastStatements);
                return;
            }
            if (!failed) {
                EXPECT_EQ(outcome.refreshed.typeId(), QMetaType::QString) << "k = " << k;
                return;
            }
            EXPECT_EQ(snapshot(), before) << "k = " << k;
            EXPECT_FALSE(outcome.refreshed.isValid()) << "k = " << k;
        }
    }

    // "NRPRODCOMVEN|QTPRODCOMVEN|VRDESCCOMVEN|VRACRCOMVEN|NRLUGARMESA" of the comanda's rows.
    QStringList itemLines(const QString& comanda = QStringLiteral("0000000101"))
    {
        return rows(QStringLiteral("SELECT NRPRODCOMVEN, ROUND(QTPRODCOMVEN, 6), "
                                   "ROUND(VRDESCCOMVEN, 6), ROUND(VRACRCOMVEN, 6), NRLUGARMESA "
                                   "FROM ITCOMANDAVEN WHERE NRCOMANDA = '%1' "
                                   "ORDER BY NRPRODCOMVEN")
                        .arg(comanda));
    }
};

// Comanda A of sale 1 and comanda B of sale 2 of the fixture above, and their rows as a
// target packet lists them (keys and label), for splits from one into the other.
namespace twoComandas {
inline const QString Branch = QStringLiteral("0001");
inline const QString SaleA = QStringLiteral("0000000001");
inline const QString A = QStringLiteral("0000000101");
inline const QString SaleB = QStringLiteral("0000000002");
inline const QString B = QStringLiteral("0000000201");
inline const QStringList RowA{Branch, SaleA, A, QStringLiteral("0000000012")};
inline const QStringList RowB{Branch, SaleB, B, QStringLiteral("0000000021")};
} // namespace twoComandas

// The answer of a split that stood: [items packet, refused text].
inline QString refusedList(const QVariant& answer)
{
    EXPECT_EQ(answer.typeId(), QMetaType::QVariantList) << answer.toString().toStdString();
    return answer.toList().value(1).toString();
}

// The items a split answered, or nothing when it answered an error text.
inline QVariant refreshedItems(const QVariant& answer)
{
    return answer.typeId() == QMetaType::QVariantList ? answer.toList().value(0) : QVariant();
}

} // namespace dc::test
