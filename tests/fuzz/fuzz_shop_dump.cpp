// The shop dumper and updater round trip, for the record size of the library linked (one target
// per shop). The input gives a data file of one to four records whose slot names hold no CR and
// no Ctrl-Z (every other byte is the input's, repeated to fill the file); record 0 is dumped and
// the text given to the updater, which must leave record 0 byte for byte as it was, records 1
// and 2 copies of it and every later record untouched. The first byte chooses UTF-8 (odd) or
// plain text and the number of records.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/shop_runs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  enterShopDirectories();
  if (size == 0) return 0;
  const bool utf8 = (bytes[0] & 1) != 0;
  const std::size_t records = 1 + (bytes[0] >> 1) % 4;
  std::string data(records * shopRecordSize, '\0');
  if (size > 1) {
    // The input's bytes over and over: copied once, then the filled part doubled.
    std::size_t filled = size - 1 < data.size() ? size - 1 : data.size();
    std::memcpy(data.data(), bytes + 1, filled);
    while (filled < data.size()) {
      const std::size_t more = filled < data.size() - filled ? filled : data.size() - filled;
      std::memcpy(data.data() + filled, data.data(), more);
      filled += more;
    }
  }
  for (std::size_t r = 0; r < records; ++r) {
    for (int item = 1; item <= shopItemCount; ++item) {
      const std::size_t slot = r * shopRecordSize + slotOffset(item);
      const std::size_t length = static_cast<unsigned char>(data[slot]);
      for (std::size_t k = 1; k <= length; ++k) {
        char& c = data[slot + k];
        if (c == '\r' || c == '\x1A') c = static_cast<char>(c ^ 0x40);
      }
    }
  }

  ShopRunResult dump = runShopDump(data, 0, utf8);
  require(dump.status == 0, "a record without CR or Ctrl-Z in its names dumps with status 0");
  require(dump.output.err.empty(), "nothing to report");
  require(dump.data == data, "the dumper never changes the file");

  ShopRunResult update = runShopUpdate(data, dump.output.out, utf8);
  require(update.status == 0, "the dumped text updates the shop");
  require(update.output.out.empty(), "the update says nothing on standard output");
  const std::string record0 = data.substr(0, shopRecordSize);
  std::string expected = record0 + record0 + record0;
  if (data.size() > expected.size()) expected += data.substr(expected.size());
  require(update.data == expected, "record 0 as it was, records 1 and 2 its copies");
  return 0;
}
