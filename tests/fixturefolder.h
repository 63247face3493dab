#pragma once

#include "vmrwriter.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// A test's temporary folder for the files it writes as fixtures.
class FixtureFolder : public QTemporaryDir
{
public:
    // Writes bytes to the file name in the folder and returns its path; a
    // fixture that cannot be written ends the run.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = filePath(name);
        if (!writeFileBytes(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};
