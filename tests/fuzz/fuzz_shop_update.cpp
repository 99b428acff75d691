// The shop update run (wepmake's build settings) on arbitrary source bytes over an arbitrary
// earlier data file, against a model built on the reference reader. Input: two bytes
// (little-endian) giving the length of the earlier data file, its bytes, then the bytes of the
// source text. Each input is run twice.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/failure_path.h"
#include "host/host.h"
#include "shop/data_file.h"
#include "shop/stock_run.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/reference.h"
#include "tests/fuzz/shop_runs.h"

namespace {

ShopRunResult runOnce(const std::string& oldData, const std::string& source) {
  ShopRunResult result = runShopUpdate(oldData, source, false, "wepmake");
  require(readFile(shopSourceName) == source, "the source text is never changed");
  return result;
}

struct Written {
  bool slotField[shopRecordSize];
};

// The run as the rules of the source text give it: the status and the data file afterwards.
int model(const std::string& oldData, const std::string& source, std::string& data,
          Written& written) {
  // A file of at least one record whose size is no whole number of records is refused before
  // the source is read.
  if (oldData.size() >= shopRecordSize && oldData.size() % shopRecordSize != 0) {
    data = oldData;
    return 103;
  }
  std::string image = oldData.size() >= shopRecordSize ? oldData.substr(0, shopRecordSize)
                                                       : std::string(shopRecordSize, '\0');
  std::memset(written.slotField, 0, sizeof written.slotField);
  ModelText text(source);
  if (text.utf16) {
    data = oldData;
    return 106;
  }
  for (int i = 0; i < 7; ++i) text.skipLine();
  // A text that ends before the first item's name leaves a record 0 that names an item alone.
  bool named = false;
  for (int i = 1; i <= shopItemCount && oldData.size() >= shopRecordSize; ++i) {
    named = named || image[slotOffset(i)] != '\0';
  }
  if (text.atEnd() && named) {
    data = oldData;
    return 65;
  }
  for (int i = 1; i <= shopItemCount; ++i) {
    std::size_t slot = slotOffset(i);
    std::string name = text.readLine(255);
    image[slot] = static_cast<char>(name.size());
    image.replace(slot + 1, name.size(), name);
    for (std::size_t k = 0; k <= name.size(); ++k) written.slotField[slot + k] = true;
    std::int32_t numbers[3];
    for (std::int32_t& number : numbers) {
      number = text.readNumber();
      text.skipLine();
      if (text.failed) {
        data = oldData;
        return 106;
      }
    }
    std::uint32_t first = static_cast<std::uint32_t>(numbers[0]);
    for (int b = 0; b < 4; ++b) image[slot + 257 + b] = static_cast<char>(first >> (8 * b));
    image[slot + 256] = static_cast<char>(numbers[1] & 0xFF);
    image[slot + 261] = static_cast<char>(numbers[2] & 0xFF);
    for (std::size_t k = 256; k <= 261; ++k) written.slotField[slot + k] = true;
    text.skipLine();
  }
  data = image + image + image;
  if (oldData.size() > data.size()) data += oldData.substr(data.size());
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  enterShopDirectories();
  if (size < 2) return 0;
  std::size_t oldLength = bytes[0] | static_cast<std::size_t>(bytes[1]) << 8;
  if (oldLength > size - 2) oldLength = size - 2;
  const std::string oldData(reinterpret_cast<const char*>(bytes + 2), oldLength);
  const std::string source(reinterpret_cast<const char*>(bytes + 2 + oldLength),
                           size - 2 - oldLength);

  ShopRunResult first = runOnce(oldData, source);
  ShopRunResult second = runOnce(oldData, source);
  require(first.status == second.status && first.data == second.data &&
              first.output.out == second.output.out && first.output.err == second.output.err,
          "the same input gives the same run twice");
  require(first.output.console.empty(), "the shop updater shows no table");

  static Written written;
  std::string expected;
  int status = model(oldData, source, expected, written);
  require(first.status == status, "the exit status is the model's");
  require(first.data == expected, "the data file is the model's");
  if (status == 0) {
    require(first.output.out.empty() && withoutWarnings(first.output.err, "wepmake").empty(),
            "a complete run says nothing but warnings");
    require(mixedLineEndWarnings(first.output.err, "wepmake") <= 1,
            "at most one warning of mixed line ends");
    // Records 0 to 2 are one image whose bytes outside the written slot fields are record 0's,
    // or zeros when the file held no whole record.
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t i = 0; i < shopRecordSize; ++i) {
        char was = oldData.size() >= shopRecordSize ? oldData[i] : '\0';
        if (!written.slotField[i]) {
          require(first.data[r * shopRecordSize + i] == was, "bytes outside the slot fields kept");
        }
      }
    }
  } else if (status == 65) {
    require(first.data == oldData, "a refused run leaves the data file unchanged");
    require(first.output.out.empty(), "nothing on standard output after a refusal");
    const std::string diagnostic = withoutWarnings(first.output.err, "wepmake");
    require(diagnostic.rfind("wepmake: wep.txt holds no item", 0) == 0 &&
                diagnostic.find('\n') == diagnostic.size() - 1,
            "one line saying that wep.txt holds no item");
  } else {
    require(first.data == oldData, "a failed run leaves the data file unchanged");
    require(isFatalMessage(first.output.out, status), "the fatal message");
    require(mixedLineEndWarnings(first.output.err, "wepmake") <= 1,
            "at most one warning of mixed line ends");
    const std::string diagnostic = withoutWarnings(first.output.err, "wepmake");
    require(diagnostic.rfind("wepmake: ", 0) == 0 && diagnostic.find('\n') == diagnostic.size() - 1,
            "one diagnostic line");
  }
  return 0;
}
