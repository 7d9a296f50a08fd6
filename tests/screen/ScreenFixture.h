/*
 * Test fixture for the split-bill screen. SetUp loads the demo sale database, creates a program
 * folder, points the program-path hook at a pretend executable inside it and writes the standard
 * parameters file next to it, where the screen finds its parameters. Tests call start to build a
 * TfrmDividirConta on a comanda, drive its handlers through run, toggleItem and togglePosition,
 * and read results back with column and storedItems. Every message the screen shows goes to the
 * recorder held for the whole test. TearDown destroys the screen before the hook and the base
 * fixture are released.
 */
#pragma once

#include "platform/hostlib/HostHooks.h"
#include "screen/TfrmDividirConta.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"
#include "tests/support/RecordingMessageService.h"
#include "tests/support/SaleDatabase.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <optional>

namespace dc::test {

// The demo sale database, a parameters file beside a pretend host program, every message
// recorded, and one split-bill screen started on a demo comanda.
class ScreenTest : public SaleDatabaseTest
{
protected:
    void SetUp() override
    {
        SaleDatabaseTest::SetUp();
        loadDemo();
        // The folder must exist before writeParameters opens a file inside it, or that open fails.
        QDir(filePath(QString())).mkpath(QStringLiteral("program"));
        // Kept in an optional so it can be set here, where this and filePath are usable, and
        // dropped in TearDown in a chosen order.
        m_programPath.emplace(programPathHook,
                              [this] { return filePath(QStringLiteral("program/KLT.EXE")); });
        writeParameters(standardParameters());
    }

    static QString standardParameters()
    {
        // A JSON table with one row; the screen copies these five values into cdFilial, cdLoja and
        // the three product codes, as the StartUp tests check.
        return QStringLiteral(R"({"fields":[
            {"name":"CDFILIAL","type":"string","size":4},
            {"name":"CDLOJA","type":"string","size":4},
            {"name":"CDPRODCOUVER","type":"string","size":10},
            {"name":"CDPRODCONSUM","type":"string","size":10},
            {"name":"CDPRODCONSUF","type":"string","size":10}],
            "rows":[["0001","01","0000000009","0000000020","0000000021"]]})");
    }

    void TearDown() override
    {
        // The screen goes first, while the path hook and the base fixture's database still exist.
        screen.reset();
        m_programPath.reset();
        SaleDatabaseTest::TearDown();
    }

    QString parametersPath() const { return filePath(QStringLiteral("program/PARAMETROSPIM.CDS")); }

    void writeParameters(const QString& json)
    {
        QFile file(parametersPath());
        // An ASSERT in a void helper ends only this helper on failure; the test is marked failed
        // and carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json.toUtf8());
    }

    // The comanda's items as the host hands them over.
    QVariant itemsOf(const QString& sale, const QString& comanda)
    {
        return module().getItProdVend(QStringLiteral("0001"), sale, comanda);
    }

    // Starts a screen the way the entry does, on a comanda of sale 1 by default.
    TfrmDividirConta& start(const QString& mode,
                            const QString& comanda = QStringLiteral("0000000101"),
                            const QString& label = QStringLiteral("0000000012"),
                            const QString& sale = QStringLiteral("0000000001"))
    {
        // Assigning a new screen destroys any screen from an earlier start in the same test.
        screen = std::make_unique<TfrmDividirConta>();
        screen->InicializaForm(itemsOf(sale, comanda), comanda, mode);
        // The label is set only after InicializaForm, in the same order as the entry.
        screen->dsComanda = label;
        return *screen;
    }

    bool run(void (TfrmDividirConta::*handler)()) { return screen->runEvent(handler); }

    // Moves to the item and double-clicks it.
    void toggleItem(const QString& number)
    {
        // On a failed locate the double-click is not run.
        ASSERT_TRUE(screen->cdsItProdVend.locate(QStringLiteral("NRPRODCOMVEN"), number))
            << number.toStdString();
        run(&TfrmDividirConta::dbgProdutoDblClick);
    }

    void togglePosition(const QString& position)
    {
        ASSERT_TRUE(screen->cdsPosicao.locate(QStringLiteral("NRLUGARMESA"), position));
        run(&TfrmDividirConta::dbgPosicaoDblClick);
    }

    // One field of every visible row, "a|b|c" in table order.
    static QString column(const MemoryTable& table, const QString& field)
    {
        QStringList values;
        // Only visible rows are read, so an empty table gives an empty string.
        for (int row = 0; row < table.visibleRowCount(); ++row)
            values << table.visibleValue(row, field).toString();
        return values.join(QLatin1Char('|'));
    }

    QString itemMarks() const { return column(screen->cdsItProdVend, QStringLiteral("IDCHECK")); }
    QString itemNumbers() const
    {
        return column(screen->cdsItProdVend, QStringLiteral("NRPRODCOMVEN"));
    }

    // The items of one comanda in the database: "number|product|quantity|position|split".
    QStringList storedItems(const QString& comanda)
    {
        return rows(QStringLiteral("SELECT NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, NRLUGARMESA, "
                                   "IDDIVIDECONTA FROM ITCOMANDAVEN WHERE NRCOMANDA = '%1' "
                                   "ORDER BY NRPRODCOMVEN")
                        .arg(comanda));
    }

    RecordingMessageService messages;
    // Declared after messages, so the recorder exists before it is installed and outlives it.
    ScopedMessageService shownMessages{messages};
    std::unique_ptr<TfrmDividirConta> screen;

private:
    std::optional<ProgramPathHook::Scoped> m_programPath;
};

} // namespace dc::test
