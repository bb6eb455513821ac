// The one-line messages of bad command lines, all of the form
//   orvdec decode: --threads: bad value '0' (allowed: 1 to 64)
// Each returns 2, the exit status of bad usage.
#pragma once

namespace orvdec {

int BadValue(const char* command, const char* option, const char* value, const char* allowed);
int MissingValue(const char* command, const char* option, const char* allowed);
int UnknownOption(const char* command, const char* option);
int UsageProblem(const char* command, const char* what);

// A whole decimal number within low..high.
bool ParseLong(const char* text, long low, long high, long* out);
// A finite decimal number within low..high.
bool ParseFinite(const char* text, double low, double high, double* out);

}  // namespace orvdec
