#pragma once

#include "lxstinterfaces.h"

#include <QList>
#include <QObject>
#include <QString>

// The document core: owns the current volume, mesh and raw MRI document and
// hands them out through the document interfaces. Linked into the program as
// its static plug-in; the main window deletes it when it closes.
//
// A load replaces the document of its kind only after the new file was read
// in full, so a failed load never disturbs what the viewers show.
class LXSTCore : public QObject,
                 public DocVMRInterface,
                 public DocSRFInterface,
                 public DocRawDataInterface,
                 public GeneralToolsInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LXSTCore_plugin_iid)
    Q_INTERFACES(DocVMRInterface DocSRFInterface DocRawDataInterface GeneralToolsInterface)

public:
    LXSTCore();
    ~LXSTCore() override;

    bool loadVMR(QString fileName) override;
    int numberOfVMRs() override;
    DocVMR *getVMR(int index) override;

    bool loadSRF(QString fileName) override;
    int numberOfSRFs() override;
    DocSRF *getSRF(int index) override;

    bool loadRawData(QString fileName) override;
    DocRawData *getRawData() override;

    void convertPathSeparators(QString &path) override;

    // Helpers the readers use for names found inside files.
    static QString joinPath(const QString &folder, const QString &name);
    static QString currentDirWithSlash();
    static QString fileSuffix(const QString &name);

    QList<DocVMR *> vmrList;
    int vmrCount = 0;
    QList<DocSRF *> srfList;
    int srfCount = 0;
    float defaultConvexColor[3] = {1.0f, 0.7f, 0.3f};
    float defaultConcaveColor[3] = {0.3f, 0.3f, 0.3f};
    DocRawData *rawData = nullptr;
    // Would be true on a big-endian host; nothing sets it, so the readers
    // always take their little-endian path.
    bool byteOrderFlag = false;
    // Colouring of surface maps: 0-9 positive (red to yellow), 10-19 negative
    // (blue to green).
    unsigned char mapColorTable[20][3];
};
