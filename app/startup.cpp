/*
 * Start-up for the viewer: the GL default format, the per-user store folder and the sequence that
 * shows the splash, builds the window, loads its folder lists and enters the event loop.
 * prepareStoreFolder prefers a folder under the user's documents, then falls back to the program's
 * folder or the user application-data folder. runViewer must run after the QApplication exists.
 */
#include "startup.h"

#include "lumiviewer.h"
#include "pathhelpers.h"
#include "platformfolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QSplashScreen>
#include <QSurfaceFormat>
#include <QTimer>

void setDefaultGLFormat(bool multisampling)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    // Four samples per pixel for antialiasing; 0 turns multisampling off.
    format.setSamples(multisampling ? 4 : 0);
    QSurfaceFormat::setDefaultFormat(format);
}

namespace {
void makeFolderIfMissing(const QString &path)
{
    // QDir::mkdir creates only the last level, which is why the LXViewerStore level is made before
    // LXViewerFolderData.
    if (!QFileInfo(path).isDir())
        QDir().mkdir(path);
}
} // namespace

QString prepareStoreFolder(const QString &applicationFolder)
{
    QString store;
    QString documents;
    if (platform::userDocumentsFolder(&documents)) {
        toForwardSlashes(documents);
        store = joinPath(documents, QStringLiteral("LXViewerStore"));
        makeFolderIfMissing(store);
    } else {
        store = applicationFolder;
        // A program installed under a system folder cannot keep its store
        // beside itself.
        if (!QFileInfo(store).isWritable())
            store = platform::userApplicationDataFolder();
    }
    store = joinPath(store, QStringLiteral("LXViewerFolderData"));
    makeFolderIfMissing(store);
    return store;
}

void setUpViewerFolders(LumiViewer *window, const QString &applicationFolder)
{
    window->applicationFolder = applicationFolder;
    window->defaultFavoriteFolder = joinPath(applicationFolder, QStringLiteral("ViewerData"));
    window->storeFolder = prepareStoreFolder(applicationFolder);
}

int runViewer()
{
    QPixmap picture(QStringLiteral(":/resources/LXV_Splash_v18.png"));
    QSplashScreen splash(picture);
    splash.show();
    // Lets the splash paint before the long window construction blocks the thread.
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    auto *window = new LumiViewer;
    setUpViewerFolders(window, QCoreApplication::applicationDirPath());
    window->loadFavoriteFolders();
    window->fillFavoriteFoldersList();
    window->loadVisitedFolders();
    // The first favourite is chosen 500 ms after the event loop starts. The window is the context,
    // so the call is dropped if the window is gone.
    QTimer::singleShot(500, window, &LumiViewer::autoSelectFirstFavFolder);
    window->resize(1200, 750);
    window->show();
    // Closes the splash once the window has been shown.
    splash.finish(window);
    return QApplication::exec();
}
