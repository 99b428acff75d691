// Build step: lays a blank shop data file (records of zeros) beside the built updater, so that
// a fresh build can be run at once. A data file that is already there is left as it is: it may
// hold a shop the user has updated.
//
// Usage: shop_blank_data <file> <record size> <records>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: shop_blank_data <file> <record size> <records>\n";
    return 2;
  }
  const std::filesystem::path file = argv[1];
  const long recordSize = std::strtol(argv[2], nullptr, 10);
  const long records = std::strtol(argv[3], nullptr, 10);
  if (recordSize <= 0 || records <= 0) {
    std::cerr << "shop_blank_data: record size and records must be positive\n";
    return 2;
  }
  std::error_code error;
  if (std::filesystem::exists(file, error)) return 0;
  std::ofstream out(file, std::ios::binary);
  const std::vector<char> zeros(static_cast<std::size_t>(recordSize), '\0');
  for (long i = 0; i < records && out; ++i) out.write(zeros.data(), recordSize);
  out.close();
  if (!out) {
    std::cerr << "shop_blank_data: cannot write " << file.string() << "\n";
    std::filesystem::remove(file, error);
    return 1;
  }
  return 0;
}
