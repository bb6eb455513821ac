// Reference frames reduced to half size the way the half-size picture is
// defined: fields kept (reduced row 2j + f is the mean of full-size lines
// 4j + f and 4j + f + 2 of the plane), a reduced column the mean of two
// columns, rounded once.
#pragma once

#include "support/reference.h"

namespace orvtest {

YuvFrames ReduceFramesToHalf(const YuvFrames& full);

}  // namespace orvtest
