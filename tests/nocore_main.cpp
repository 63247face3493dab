// The viewer without its document core: the window must report the missing
// core and end the process with exit code 1. The message goes to standard
// output instead of a modal box, so a test can run this without blocking.

#include "lumiviewer.h"
#include "startup.h"

#include <QApplication>

#include <cstdio>

static void printBox(QWidget *, const QString &title, const QString &text)
{
    std::printf("%s|%s\n", qPrintable(title), qPrintable(text));
}

int main(int argc, char *argv[])
{
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    LumiViewer::setCoreMissingHandler(&printBox);
    new LumiViewer;
    std::printf("window built\n");
    return 0;
}
