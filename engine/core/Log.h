#pragma once
// Log: every report of the engine and the game. Each message goes to the developer console
// (when it exists) and to the HTML log "{AppPath}/_log.html".
// Callers test first that the application core exists (LogAvailable()); nothing is logged
// before cGame is constructed or after it is destroyed.

#include "engine/core/Format.h"

// Colour codes: u"^4" error, u"^5" warning, u"^6" information.
void Log(const char16_t* colour, const char16_t* sender, const char16_t* format,
         const FormatArg& a1 = FormatArg::Empty(), const FormatArg& a2 = FormatArg::Empty());

// True while the log system exists (between cGame's construction and destruction).
bool LogAvailable();
