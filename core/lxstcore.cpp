/*
 * Implements the document core: the constructor fills the surface-map colour table, and each load
 * reads a file into a new document that replaces the current one of its kind only on success, so
 * each list holds at most one document. Static helpers join and inspect the file names that the
 * readers find.
 */
#include "lxstcore.h"

#include "docrawdata.h"
#include "docsrf.h"
#include "docvmr.h"

#include <QDir>
#include <QFileInfo>

LXSTCore::LXSTCore()
{
    // Positive entries keep red at 255 and raise green by 20 per step, so entry 0 is (255, 75, 0)
    // and entry 9 is (255, 255, 0).
    for (int i = 0; i < 10; ++i) {
        mapColorTable[i][0] = 255;
        mapColorTable[i][1] = static_cast<unsigned char>(75 + 20 * i);
        mapColorTable[i][2] = 0;
    }
    // Negative entries raise green and lower blue together: entry 10 is (0, 75, 255) and entry 19
    // is (0, 255, 75).
    for (int i = 10; i < 20; ++i) {
        mapColorTable[i][0] = 0;
        mapColorTable[i][1] = static_cast<unsigned char>(75 + 20 * (i - 10));
        mapColorTable[i][2] = static_cast<unsigned char>(255 - 20 * (i - 10));
    }
}

LXSTCore::~LXSTCore()
{
    qDeleteAll(srfList);
    srfList.clear();
    srfCount = 0;
    qDeleteAll(vmrList);
    vmrList.clear();
    vmrCount = 0;
    delete rawData;
    rawData = nullptr;
}

bool LXSTCore::loadVMR(QString fileName)
{
    auto *doc = new DocVMR(this);
    if (!doc->load(fileName)) {
        delete doc;
        return false;
    }
    // The old volume is deleted only here, after the new one loaded.
    qDeleteAll(vmrList);
    vmrList.clear();
    vmrList.append(doc);
    vmrCount = 1;
    return true;
}

int LXSTCore::numberOfVMRs()
{
    return vmrCount;
}

DocVMR *LXSTCore::getVMR(int index)
{
    // The bound is vmrCount, not the list size; an index outside gives null.
    return index >= 0 && index < vmrCount ? vmrList.at(index) : nullptr;
}

bool LXSTCore::loadSRF(QString fileName)
{
    auto *doc = new DocSRF(this);
    if (!doc->load(fileName)) {
        delete doc;
        return false;
    }
    qDeleteAll(srfList);
    srfList.clear();
    srfList.append(doc);
    srfCount = 1;
    return true;
}

int LXSTCore::numberOfSRFs()
{
    return srfCount;
}

DocSRF *LXSTCore::getSRF(int index)
{
    return index >= 0 && index < srfCount ? srfList.at(index) : nullptr;
}

bool LXSTCore::loadRawData(QString fileName)
{
    auto *doc = new DocRawData(this);
    if (!doc->load(fileName)) {
        delete doc;
        return false;
    }
    delete rawData;
    rawData = doc;
    return true;
}

DocRawData *LXSTCore::getRawData()
{
    return rawData;
}

void LXSTCore::convertPathSeparators(QString &path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString LXSTCore::joinPath(const QString &folder, const QString &name)
{
    // An empty folder gives the name alone; "a" and "a/" with "b" both give "a/b".
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString LXSTCore::currentDirWithSlash()
{
    QString dir = QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString LXSTCore::fileSuffix(const QString &name)
{
    // Only the text after the last dot, lowercased: "x.tar.GZ" gives "gz".
    return QFileInfo(name).suffix().toLower();
}
