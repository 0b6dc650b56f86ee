#pragma once
// The application's wait cursor, shown while the core marks itself busy (a whole conversion).

// Makes every BusyScope of the core show Qt's wait cursor for its lifetime.
void InstallWaitCursor();
