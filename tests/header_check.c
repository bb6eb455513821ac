/* Compiled as C99: the public header must stand alone in plain C. */
#include "orvvid.h"
int orv_header_check_c(void) { return 0; }
