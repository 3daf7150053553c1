#include "ZVFoundation/Platform/Formats/Private/XMLLibrary.h"

#include <libxml/parser.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"

namespace zv {
namespace {

constinit std::atomic<int> usesUnderWay = 0;
/// The kernel's number for the thread that is ending the process; 0 until then.
constinit std::atomic<pid_t> exitingThread = 0;

/// Runs after the host's own static destructors, which may still wait for its threads, and before
/// those of the libraries that this one links.
[[gnu::destructor]] void waitForUsesAtExit() {
  using namespace std::chrono_literals;
  exitingThread = gettid();
  // Bounded, because a forked child inherits the count but not the threads.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  // The sleep is a cancellation point, and the thread that exits may have one pending.
  const CancellationHeldOff heldOff;
  while (usesUnderWay > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
}

}  // namespace

XMLLibraryUse::XMLLibraryUse() {
  ++usesUnderWay;
  if (exitingThread != 0 && exitingThread != gettid()) {
    --usesUnderWay;
    while (true) pause();
  }
  [[maybe_unused]] static const bool isSetUp = (xmlInitParser(), true);
}

XMLLibraryUse::~XMLLibraryUse() { --usesUnderWay; }

}  // namespace zv
