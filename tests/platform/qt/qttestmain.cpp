#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// One QApplication for the whole run, drawing offscreen; each test's backend uses it.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
