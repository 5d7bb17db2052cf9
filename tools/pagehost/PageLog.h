// The page host's output: one line per step on standard output, UTF-8,
// each starting with "pagehost: ". Tests read these lines. Any thread.
#pragma once

#include <string>

void PageHostSay( const std::wstring& line );
