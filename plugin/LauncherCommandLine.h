#pragma once

#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Platform/Windows.h"

// The command line that starts the launcher program with a game file. Plain
// functions of their arguments (the second also of the process's ANSI code
// page); any thread.

// text as one argument that the platform's command-line parser
// (CommandLineToArgvW) reads back unchanged: in double quotes, each double
// quote preceded by a backslash, each run of backslashes that stands before a
// double quote or before the closing quote doubled.
String QuoteArgument( StringPtr text );

// The launcher's path in double quotes, the game file as one quoted argument,
// the window as the signed decimal number of its low 32 bits and, when not
// empty, exeParam as one quoted argument, separated by single blanks. The
// process launch converts the line to the ANSI code page, which may map a
// character it lacks to a quote or a backslash; so each text is first taken
// through that code page and quoted afterwards, and the conversion then has
// nothing left to change.
String BuildLauncherCommandLine( StringPtr launcherPath, StringPtr gameFile, HWND window, StringPtr exeParam );
