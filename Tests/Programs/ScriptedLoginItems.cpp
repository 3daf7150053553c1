// Uses the login items as on an older system, and prints each script and each answer. The way of
// reaching them is chosen once in a process, so this needs one of its own.

#include <iostream>

#include "Tests/Support/Doubles.h"
#include "ZVFoundation/Platform/Machine/ScriptRunner.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Source/System/ZVLoginItemHelper.h"

namespace {

using namespace zv;

struct PrintingRunner : ScriptRunner {
  Ref<NSObject> execute(const Ref<NSString>& source) override {
    std::cout << source->UTF8String() << " -> ";
    return NSArray::array({"Notes", "Planner"});
  }
};

void print(bool answer) { std::cout << std::boolalpha << answer << '\n'; }

}  // namespace

int main() {
  {
    const test::PretendedSystemVersion older(0x104F);
    print(ZVLoginItemHelper::addLoginItem("/bin/sh", false));
    print(ZVLoginItemHelper::isNameInLoginItem("sh"));
    print(ZVLoginItemHelper::removeLoginItem("sh"));
  }
  const ScopedService<ScriptRunner> runner(make<PrintingRunner>());
  print(ZVLoginItemHelper::addLoginItem(R"(/a\"b%@)", true));
  print(ZVLoginItemHelper::addLoginItem("/b", false));
  print(ZVLoginItemHelper::isNameInLoginItem("Planner"));
  print(ZVLoginItemHelper::isNameInLoginItem("Plan"));
  print(ZVLoginItemHelper::removeLoginItem(R"(x" & quit)"));
}
