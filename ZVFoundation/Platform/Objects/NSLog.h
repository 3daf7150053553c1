#pragma once

#include <string>

#include "ZVFoundation/Platform/Objects/Format.h"
#include "ZVFoundation/Platform/Objects/Service.h"

namespace zv {

/// Where the system log goes: standard error, which the desktop's journal collects. An entry that
/// nobody reads, as when the journal's stream has closed, is dropped, and the process goes on.
class ZV_EXPORT LogSink : public NSObject {
 public:
  static ServiceSlot<LogSink>& slot();

  /// Writes one entry. Called from any thread.
  virtual void write(const Ref<NSString>& message);
};

/// `message` as a line of a log, in UTF-8: "2024-05-01 09:30:00.250 name[pid] message" and a line feed.
ZV_EXPORT std::string logLineForMessage(const Ref<NSString>& message);

/// Writes the filled format (see `formatString`) to the system log as one entry.
template <class... Arguments>
void NSLog(const Ref<NSString>& format, const Arguments&... arguments) {
  LogSink::slot().get()->write(formatString(format, formatArguments(arguments...)));
}

}  // namespace zv
