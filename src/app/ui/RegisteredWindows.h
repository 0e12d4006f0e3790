#pragma once

class WindowRegistry;

// The program's windows: each window built so far registers here.
void registerProgramWindows(WindowRegistry &registry);
