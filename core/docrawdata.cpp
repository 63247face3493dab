#include "docrawdata.h"

DocRawData::DocRawData(LXSTCore *owner) : owner(owner) {}

DocRawData::~DocRawData() = default;

bool DocRawData::load(const QString &fileName)
{
    Q_UNUSED(fileName);
    return false;
}
