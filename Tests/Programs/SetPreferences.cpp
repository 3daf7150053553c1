// Sets the keys "<prefix>0" to "<prefix><count - 1>" in the preferences of an application.
// Usage: SetPreferences application prefix count

#include <string>

#include "ZVFoundation/Platform/Files/Preferences.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  for (int i = 0; i < std::stoi(argv[3]); ++i)
    zv::CFPreferencesSetAppValue(argv[2] + std::to_string(i), "set", argv[1]);
  return zv::CFPreferencesAppSynchronize(argv[1]) ? 0 : 1;
}
