/*
 * Checks that the module's exact-cents flag comes from a parameters packet file in the folder of
 * the running program. Each case writes that file, or none, into a fresh temporary folder and
 * points the program-path hook at a PDV.EXE there. It then rebuilds the data module, flips the
 * flag to the opposite of the expected value and activates the module, so the expected value can
 * only have come from that file.
 */
#include "service/ExactCentsSetting.h"

#include "SplitTestData.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace dc::test {
namespace {

using ExactCentsSetting = SaleDatabaseTest;

// The five fields a parameters packet carries without the flag. The field array is left open, so
// each case closes it itself or adds a sixth field first.
const QByteArray FiveFields =
    R"({"fields":[{"name":"CDFILIAL","type":"string","size":4},{"name":"CDLOJA","type":"string","size":4},)"
    R"({"name":"CDPRODCOUVER","type":"string","size":10},{"name":"CDPRODCONSUM","type":"string","size":10},)"
    R"({"name":"CDPRODCONSUF","type":"string","size":10})";

QByteArray parametersWithFlag(const char* flag)
{
    // Completes FiveFields with the IDCENTAVOEXATO field and one row whose last cell is `flag`;
    // for "S" the packet ends with ,"S"]]}.
    return FiveFields +
           R"(,{"name":"IDCENTAVOEXATO","type":"string","size":1}],"rows":[["0001","01","9","","",")" +
           QByteArray(flag) + R"("]]})";
}

// The module reads the setting from the program's folder each time it connects; a missing
// file, a missing field, an empty file or an unreadable one leave it off.
TEST_F(ExactCentsSetting, ReadFromTheParametersFileWhenTheModuleConnects)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file;
        bool on;
    };
    // Only an upper-case S turns the setting on. Lower-case s, N, an empty row list, a file that
    // is no packet, and a packet without the sixth field all leave it off.
    const QList<Case> cases{
        {"no file", std::nullopt, false},
        {"five fields", FiveFields + R"(],"rows":[["0001","01","9","",""]]})", false},
        {"flag S", parametersWithFlag("S"), true},
        {"flag N", parametersWithFlag("N"), false},
        {"flag s", parametersWithFlag("s"), false},
        {"no record",
         FiveFields + R"(,{"name":"IDCENTAVOEXATO","type":"string","size":1}],"rows":[]})", false},
        {"not a packet", QByteArray("IDCENTAVOEXATO=S"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (c.file) {
            QFile file(QDir(folder.path()).filePath(QString::fromLatin1(pimParametersFile)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.file);
        }
        const QString program = QDir(folder.path()).filePath(QStringLiteral("PDV.EXE"));
        const ProgramPathHook::Scoped running(programPathHook, [program] { return program; });
        // A new module for each case, so the flag read by one case's connect cannot carry into the
        // next.
        resetDataModule();
        TrdmDividirConta& connected = module();
        connected.setExactCents(!c.on); // the connect decides, whatever was set before
        connected.MtsDataModuleActivate();
        EXPECT_EQ(connected.exactCents(), c.on);
    }
}

} // namespace
} // namespace dc::test
