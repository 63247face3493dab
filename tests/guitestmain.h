#pragma once

// main() for tests that need widgets and GL: the surface format must be set
// before the application object exists. Multisampling stays off so frames
// read back are exact.

#include "startup.h"

#include <QApplication>
#include <QTest>

#define LX_GUI_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        setDefaultGLFormat(false);                                                         \
        QApplication app(argc, argv);                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        TestClass tc;                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return QTest::qExec(&tc, argc, argv);                                              \
    }
