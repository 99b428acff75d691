#include "host/stop_areas.h"

#include <cstring>

StopAreas stopAreas = {"tool", 0, 0, {}, 0, {}, 0, 0, {}, {}};

namespace {

// Copies up to capacity - 1 bytes of text into area and ends it; a text that does not fit is
// cut in front of the UTF-8 character that would not fit whole. Gives the length copied.
std::size_t copyText(char* area, std::size_t capacity, const char* text, std::size_t length) {
  if (length >= capacity) {
    // With capacity 4 and the bytes 61 62 E2 82 AC, length becomes 3, steps back over 82 to 2, and
    // only "ab" is kept.
    length = capacity - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  if (length > 0) std::memcpy(area, text, length);
  area[length] = '\0';
  return length;
}

}  // namespace

void keepEvents(const HostEvents& events) {
  StopAreas& areas = stopAreas;
  if (events.toolName != nullptr) {
    copyText(areas.toolName, sizeof areas.toolName, events.toolName, std::strlen(events.toolName));
  }
  areas.echoBreak = events.echoBreak ? 1 : 0;
  areas.endOnReaderGone = events.endOnReaderGone ? 1 : 0;
  // Handlers write these texts by length, so zero here silences one that is not handed over.
  areas.divideFaultOutputLength = 0;
  areas.divideFaultErrorLength = 0;
  if (events.divideFaultOutput != nullptr) {
    areas.divideFaultOutputLength =
        copyText(areas.divideFaultOutput, sizeof areas.divideFaultOutput, events.divideFaultOutput,
                 events.divideFaultOutputLength);
  }
  if (events.divideFaultError != nullptr) {
    areas.divideFaultErrorLength = copyText(areas.divideFaultError, sizeof areas.divideFaultError,
                                            events.divideFaultError, events.divideFaultErrorLength);
  }
  areas.divideFaultStatus = events.divideFaultStatus;
}

void keepStopCleanup(const char* removal, const char* note) {
  StopAreas& areas = stopAreas;
  const std::size_t removalLength = removal != nullptr ? std::strlen(removal) : 0;
  // A shortened path could name a different file, and the cleanup would delete that one.
  if (removal != nullptr && removalLength < sizeof areas.removal) {
    copyText(areas.removal, sizeof areas.removal, removal, removalLength);
  } else {
    areas.removal[0] = '\0';
  }
  if (note != nullptr) {
    copyText(areas.note, sizeof areas.note, note, std::strlen(note));
  } else {
    areas.note[0] = '\0';
  }
}

void sayStopLine(void (*write)(const char* text), const char* how, const char* what,
                 const char* after) {
  write(stopAreas.toolName);
  write(how);
  write(what);
  write(after);
  if (stopAreas.note[0] != '\0') {
    write("; ");
    write(stopAreas.note);
  }
  write("\n");
}
