/*
 * Checks that savePickerScreenshot, run on the loaded demo data, writes picker.png at a fixed size
 * with the frame's colour in its top-left corner.
 */
#include "PickerScreenshot.h"

#include "tests/support/SaleDatabase.h"

#include <QImage>
#include <QTemporaryDir>

namespace dc::test {
namespace {

class PickerScreenshotTest : public SaleDatabaseTest
{};

TEST_F(PickerScreenshotTest, TheScreenshotShowsTheFramedPicker)
{
    // The picker is drawn from the demo database, so it must be loaded before saving.
    loadDemo();
    const QTemporaryDir pictures;
    savePickerScreenshot(pictures.path());
    const QImage picture(pictures.filePath(QStringLiteral("picker.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(572, 362));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(204, 91, 44));
}

} // namespace
} // namespace dc::test
