#include "docvmr.h"

DocVMR::DocVMR(LXSTCore *owner) : owner(owner) {}

DocVMR::~DocVMR() = default;

bool DocVMR::load(const QString &fileName)
{
    Q_UNUSED(fileName);
    return false;
}
