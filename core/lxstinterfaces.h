#pragma once

// The interfaces through which the viewer reaches the document core. The
// viewer never sees LXSTCore itself: it casts the core object to one of these
// with qobject_cast and the identifiers below.

#include <QtPlugin>
#include <QString>

class DocVMR;
class DocSRF;
class DocRawData;

// One prefix for every identifier; the core and its callers must agree on it.
#define LXST_IID_PREFIX "org.lumivox.viewer."

#define DocVMRInterface_iid LXST_IID_PREFIX "LXSTCoreDocVMRInterface/0.1"
#define DocSRFInterface_iid LXST_IID_PREFIX "LXSTCoreDocSRFInterface/0.1"
#define DocRawDataInterface_iid LXST_IID_PREFIX "LXSTCoreDocRawDataInterface/0.1"
#define GeneralToolsInterface_iid LXST_IID_PREFIX "LXSTCoreGeneralToolsInterface/0.1"
#define LXSTCore_plugin_iid LXST_IID_PREFIX "LXSTCore/0.1"

// Anatomical volumes: at most one is current.
class DocVMRInterface
{
public:
    virtual ~DocVMRInterface() {}
    // True when the file was read and is now the current volume; on false the
    // previous volume stays current.
    virtual bool loadVMR(QString fileName) = 0;
    virtual int numberOfVMRs() = 0;
    virtual DocVMR *getVMR(int index) = 0;
};

// Triangle meshes: at most one is current.
class DocSRFInterface
{
public:
    virtual ~DocSRFInterface() {}
    virtual bool loadSRF(QString fileName) = 0;
    virtual int numberOfSRFs() = 0;
    virtual DocSRF *getSRF(int index) = 0;
};

// Raw MRI slices read from DICOM files.
class DocRawDataInterface
{
public:
    virtual ~DocRawDataInterface() {}
    virtual bool loadRawData(QString fileName) = 0;
    virtual DocRawData *getRawData() = 0;
};

class GeneralToolsInterface
{
public:
    virtual ~GeneralToolsInterface() {}
    // Every backslash of the path becomes a slash.
    virtual void convertPathSeparators(QString &path) = 0;
};

Q_DECLARE_INTERFACE(DocVMRInterface, DocVMRInterface_iid)
Q_DECLARE_INTERFACE(DocSRFInterface, DocSRFInterface_iid)
Q_DECLARE_INTERFACE(DocRawDataInterface, DocRawDataInterface_iid)
Q_DECLARE_INTERFACE(GeneralToolsInterface, GeneralToolsInterface_iid)
