// Common main of the test executables: a Qt application object exists for the
// whole run, as it does inside the platform.
#include <ZoltOffscreen.h>

#include <gtest/gtest.h>
#ifdef ZOLT_TEST_GUI
#include <QApplication>
using ZoltTestApp = QApplication;
#else
#include <QCoreApplication>
using ZoltTestApp = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zoltSetUpOffscreenPlatform();
    ZoltTestApp app(argc, argv);
#ifdef ZOLT_TEST_GUI
    zoltSetUpOffscreenFont();
#endif
    return RUN_ALL_TESTS();
}
