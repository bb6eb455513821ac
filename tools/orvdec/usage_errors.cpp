/*
 * Prints the messages for a wrong command line, each returning 2 so that a caller can pass it on
 * as the exit status, and parses numbers strictly. A number must fill the whole text and lie
 * within inclusive limits; otherwise the parser returns false and leaves the output untouched.
 */
#include "orvdec/usage_errors.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvdec {

int BadValue(const char* command, const char* option, const char* value, const char* allowed) {
  std::fprintf(stderr, "orvdec %s: %s: bad value '%s' (allowed: %s)\n", command, option, value, allowed);
  return 2;
}

int MissingValue(const char* command, const char* option, const char* allowed) {
  std::fprintf(stderr, "orvdec %s: %s needs a value (allowed: %s)\n", command, option, allowed);
  return 2;
}

int UnknownOption(const char* command, const char* option) {
  std::fprintf(stderr, "orvdec %s: unknown option '%s' (orvdec %s --help lists the options)\n", command, option,
               command);
  return 2;
}

int UsageProblem(const char* command, const char* what) {
  std::fprintf(stderr, "orvdec %s: %s (orvdec %s --help shows the usage)\n", command, what, command);
  return 2;
}

bool ParseLong(const char* text, long low, long high, long* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // "12x" fails because parsing stopped at the x. The errno test catches overflow, where strtol
  // returns a limit of long that could itself be in range.
  if (*end != '\0' || errno != 0 || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParseFinite(const char* text, double low, double high, double* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // strtod accepts "nan", and both range comparisons are false for it, so only isfinite keeps it
  // out.
  if (*end != '\0' || !std::isfinite(value) || value < low || value > high) return false;
  *out = value;
  return true;
}

}  // namespace orvdec
