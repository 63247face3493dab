/*
 * Sets the default GL surface format before QApplication exists, then hands control to the viewer
 * start-up.
 */
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    setDefaultGLFormat();
    QApplication app(argc, argv);
    return runViewer();
}
