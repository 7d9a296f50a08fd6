#include <QApplication>

#include <gtest/gtest.h>

// Tests that show windows need a QApplication; they run offscreen unless the caller chose a
// platform (an X display, to watch them).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
