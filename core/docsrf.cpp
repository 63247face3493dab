#include "docsrf.h"

DocSRF::DocSRF(LXSTCore *owner) : owner(owner) {}

DocSRF::~DocSRF() = default;

bool DocSRF::load(const QString &fileName)
{
    Q_UNUSED(fileName);
    return false;
}
