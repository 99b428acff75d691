// The shop dumper on arbitrary bytes as the data file. The first byte of the input is the record
// to dump (0 to 3), the rest the file. It must end: with 100 when the file holds no such record,
// otherwise with 0 or 1, telling exactly the names that hold a CR or a Ctrl-Z and a partial
// record at the end (behind the size, told first). Given to the updater over the file's whole
// records, the text must rebuild every other slot of the record as it was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/shop_runs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  enterShopDirectories();
  if (size == 0) return 0;
  const std::uint16_t record = bytes[0] % 4;
  const std::string data(reinterpret_cast<const char*>(bytes + 1), size - 1);
  ShopRunResult dump = runShopDump(data, record, false);
  require(dump.data == data, "the dumper never changes the file");
  const std::size_t whole = data.size() / shopRecordSize;
  if (whole <= record) {
    require(dump.status == 100, "no such record ends with 100");
    require(isFatalMessage(dump.output.out, 100), "the fatal message alone");
    return 0;
  }
  const std::string image = data.substr(record * shopRecordSize, shopRecordSize);
  std::size_t problems = 0;
  bool clean[shopItemCount];
  for (int item = 1; item <= shopItemCount; ++item) {
    const std::size_t slot = slotOffset(item);
    const std::size_t length = static_cast<unsigned char>(image[slot]);
    const std::string name = image.substr(slot + 1, length);
    const bool cr = name.find('\r') != std::string::npos;
    const bool ctrlZ = name.find('\x1A') != std::string::npos;
    problems += (cr ? 1 : 0) + (ctrlZ ? 1 : 0);
    clean[item - 1] = !cr && !ctrlZ;
    const std::string told =
        "record " + std::to_string(record) + ": item " + std::to_string(item) + " name: ";
    require((dump.output.err.find(told) != std::string::npos) == !clean[item - 1],
            "exactly the names a line cannot hold told");
  }
  const bool partial = data.size() % shopRecordSize != 0;
  require((dump.output.err.find("bytes into it; it is left out") != std::string::npos) == partial,
          "a partial record at the end told");
  const std::string firstLine = dump.output.err.substr(0, dump.output.err.find('\n'));
  require((firstLine.find(": its " + std::to_string(data.size()) +
                          " bytes are not a whole number of ") != std::string::npos) == partial,
          "the size told first");
  problems += partial ? 2 : 0;
  std::size_t lines = 0;
  for (char c : dump.output.err) lines += c == '\n' ? 1 : 0;
  require(lines == problems, "one line for each thing told, nothing else");
  require(dump.status == (problems == 0 ? 0 : 1), "status 1 exactly when something was told");

  // The updater takes no file of a partial record.
  ShopRunResult update =
      runShopUpdate(data.substr(0, whole * shopRecordSize), dump.output.out, false);
  require(update.status == 0, "the dumped text updates the shop");
  const std::string base = data.substr(0, shopRecordSize);
  for (int item = 1; item <= shopItemCount; ++item) {
    if (!clean[item - 1]) continue;
    const std::size_t slot = slotOffset(item);
    const std::size_t length = static_cast<unsigned char>(image[slot]);
    require(update.data.compare(slot, 1 + length, image, slot, 1 + length) == 0 &&
                update.data.compare(slot + 256, 6, image, slot + 256, 6) == 0,
            "a slot told of nothing rebuilds its name and numbers");
    require(update.data.compare(slot + 1 + length, 255 - length, base, slot + 1 + length,
                                255 - length) == 0,
            "the bytes behind the name are record 0's");
  }
  return 0;
}
