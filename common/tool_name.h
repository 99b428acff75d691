#pragma once

// The name the diagnostics and warnings give the running tool ("npcmake"), set first in main.
extern const char* toolName;
