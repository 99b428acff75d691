/*
 * Judges from its size alone whether a data file can hold records of the expected kind, and words
 * the complaint. The general check also looks for another kind that the size fits; the check for a
 * file the user names builds on it and adds a refusal of short files.
 */
#include "common/record_size_mismatch.h"

const RecordFileKind recordFileKinds[3] = {
    {"npc.dat", 2186}, {"wepshop.dat", 6916}, {"armshop.dat", 6889}};

std::string recordSizeMismatch(std::int64_t size, std::uint16_t recordSize) {
  if (size == 0 || size % recordSize == 0) return std::string();
  const bool lessThanOne = size < recordSize;
  std::string text =
      "its " + std::to_string(size) + " bytes are " +
      (lessThanOne ? "less than one " + std::to_string(recordSize) + "-byte record"
                   : "not a whole number of " + std::to_string(recordSize) + "-byte records");
  for (const RecordFileKind& kind : recordFileKinds) {
    // The first other kind that fits is named, in table order: 13832 bytes checked against 2186
    // give 2 records of 6916, so wepshop.dat.
    if (kind.recordSize == recordSize || size % kind.recordSize != 0) continue;
    const std::int64_t count = size / kind.recordSize;
    text += "; they are " + std::to_string(count) + (count == 1 ? " record of " : " records of ") +
            std::to_string(kind.recordSize) + " bytes, so it may be " + kind.dataName;
    return text;
  }
  // Less than one record of no other kind is a file that a run fills from zeros.
  return lessThanOne ? std::string() : text;
}

std::string namedFileSizeMismatch(std::int64_t size, std::uint16_t recordSize) {
  std::string text = recordSizeMismatch(size, recordSize);
  // What remains is a non-empty file shorter than one record that fits no other kind, which the
  // general check lets pass.
  if (!text.empty() || size == 0 || size >= recordSize) return text;
  return "its " + std::to_string(size) + (size == 1 ? " byte is" : " bytes are") +
         " less than one " + std::to_string(recordSize) +
         "-byte record and it is not empty, so it is no data file";
}
