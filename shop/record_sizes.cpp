// Build step, run on the machine that builds (a cross build included): prints the record size of
// each shop's data file as shop_settings.h has it, "<data file> <record size>" a line, for
// record_sizes.txt. The build compiles it with the build machine's compiler when it is
// configured, so the sizes come from the code itself, however its settings are written.

#include <cstdio>

#include "shop/shop_settings.h"

int main() {
  for (const ShopSettings* shop : everyShop) {
    std::printf("%s %u\n", shop->dataName, static_cast<unsigned>(shop->recordSize));
  }
  return 0;
}
