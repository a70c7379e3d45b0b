// The tests' entry point, apart from the fixtures so that the fuzzers, which bring their own, can
// share the fixtures.
#include <gtest/gtest.h>

#ifdef BREVORIA_TEST_WITH_WINDOWS
#include <QApplication>
#else
#include <QGuiApplication>
#endif

int main(int argc, char** argv) {
    qputenv("TZ", "Europe/Rome");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef BREVORIA_TEST_WITH_WINDOWS
    QApplication app(argc, argv);
#else
    // The printing engine draws pages (fonts, painter) on the offscreen platform.
    QGuiApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
