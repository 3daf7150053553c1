// Prints a text that the library takes from its strings tables.

#include <ZVFoundation/ZVFoundation.h>

#include <iostream>

int main() {
  const zv::ZVFileSizeFormatter formatter;
  std::cout << formatter.stringForObjectValue(zv::NSNumber::numberWithInt(2048))->UTF8String() << '\n';
}
