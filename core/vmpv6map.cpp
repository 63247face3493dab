/*
 * Binds a map to its set and frees its C-heap values when destroyed.
 */
#include "vmpv6map.h"

#include <cstdlib>

VMPv6Map::VMPv6Map(DocVMPv6 *owner) : mapSet(owner)
{
    clusterSize = 0;
    clusterCheck = false;
}

VMPv6Map::~VMPv6Map()
{
    std::free(values);
}
