// Returns from main while queues and transfers are still working.
// Usage: ExitWhileBusy URL-of-a-WebDAV-folder

#include <latch>

#include "ZVFoundation/ZVFoundation.h"

using namespace zv;

namespace {

void list(const Ref<NSURL>& folder) {
  ZVDAVManager::sharedManager().contentsOfDirectoryAtURL(folder, nullptr, nullptr);
}

void upload(const Ref<NSURL>& folder) {
  const auto url = URLByAppendingPathComponent(folder, "event.ics");
  const auto last = make<NSOperation>();
  ZVURLUpload::initWithRequest(NSURLRequest::requestWithURL(url), NSData::dataWithBytes("text"), nullptr,
                               nullptr, nullptr);
  ZVDAVWriteOperationQueue::sharedQueue().addOperation(last, url);
  last->waitUntilFinished();
}

void serialize(const Ref<NSURL>& folder) {
  NSPropertyListSerialization::propertyListFromData(
      NSPropertyListSerialization::dataFromPropertyList(pathComponents(folder)));
}

void protect(const Ref<NSURL>&) {
  decrypt(encrypt(gzipDeflate(NSData::dataWithBytes("text")), "password"), "password");
}

void format(const Ref<NSURL>&) {
  ZVDateTitleFormatter::stringForDate(NSDate::date(), nullptr)->localizedCompare("today");
  periods(NSTimeZone::timeZoneWithName("Europe/Berlin"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto folder = NSURL::URLWithString(argv[1]);
  const auto jobs = {list, upload, serialize, protect, format};

  static Immortal<std::latch> allAreBusy(std::ssize(jobs));
  static Immortal<ZVQueue> queue(jobs.size());
  for (const auto job : jobs) {
    queue->enqueueInvocation([job, folder] {
      job(folder);
      allAreBusy->count_down();
      while (true) job(folder);
    });
  }
  allAreBusy->wait();
}
