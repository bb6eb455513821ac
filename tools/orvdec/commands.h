// The commands of orvdec. Each command is one file (cmd_<name>.cpp) and one
// line in the command table of main.cpp.
#pragma once

#include <cstdio>

namespace orvdec {

// argv[0] is the command name. Returns the process exit status.
int RunInfo(int argc, char** argv);
int RunDecode(int argc, char** argv);
int RunIndex(int argc, char** argv);

// The help of one command (NULL: the overview and every command) to `to`;
// 0, or 2 for an unknown command.
int PrintHelp(FILE* to, const char* command);

// "ErrBadHandle" and a sentence for a return code; for error messages.
const char* ResultName(int code);
const char* ResultSentence(int code);

// Prints "orvdec: <what>: <name> (<code>): <sentence>" to stderr; returns 1.
int ReportFailure(const char* what, int code);

}  // namespace orvdec
