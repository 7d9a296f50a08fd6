#include <QCoreApplication>

#include <gtest/gtest.h>

// One Qt application object for every test binary: Qt's SQL drivers and file helpers
// expect one to exist.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
