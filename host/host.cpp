/*
 * Defines the process-wide host pointer, null until assigned.
 */
#include "host/host.h"

Host* hostInUse = nullptr;
