#pragma once

// The programs and files of the build that the tests run on.
//
// A test program names them by their paths in its own build (NPCMAKE_PATH and the others, set
// by its CMakeLists.txt through builtPath). When GAMEDATA_TESTED_BUILD names another build
// directory of the same sources, they are that build's instead: scripts/test.sh runs the
// release build's end-to-end test programs on the programs of the sanitizer build that way, so
// that those test programs are compiled once.

// path itself, or for a path in this test program's build with GAMEDATA_TESTED_BUILD set, the
// same path in that build. The text stays valid to the end of the process.
const char* builtPath(const char* path);
