#pragma once
// Files, folders, paths and known folders (filled in by compat/win32).
