#pragma once
// Window, messages, timer, clock, mutex, cursor, keyboard (filled in by compat/win32).
