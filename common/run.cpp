/*
 * Gives a run's open output file and its replacement back to the host.
 */
#include "common/run.h"

Run::~Run() {
  if (output.file.open) host.close(output.file.handle);
  host.releaseReplacement(replacement);
}
