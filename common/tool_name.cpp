/*
 * Holds the tool's name, which is "tool" until another is assigned.
 */
#include "common/tool_name.h"

const char* toolName = "tool";
