/*
 * Defines the vector's virtual destructor out of line.
 */
#include "c3dvector.h"

C3dVector::~C3dVector() = default;
