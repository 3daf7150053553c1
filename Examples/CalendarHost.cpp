/// \file
/// A small host that takes a calendar down the whole road: onto a CalDAV server and back, through the
/// parser, onto the screen in the user's zone and language, and into an encrypted file.
/// `Scripts/demo` runs it against a server of its own.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZVFoundation/ZVFoundation.h"

using namespace zv;

namespace {

constexpr const char* kUsage =
    "Usage: SERVER_PASSWORD=... COPY_PASSWORD=... CalendarHost home-URL user copy-path [2024-05]";

struct Account {
  Ref<NSURL> home;
  Ref<NSString> user;
  Ref<NSString> password;
};

struct SampleEvent {
  const char* summary;
  int day;
  int hourInGMT;
};

// The list is out of order on purpose for the later steps: the two events of day 12 stand with
// 15:00 before 8:00, so the agenda comes out right only through the sort in parseEvents. No day
// goes beyond 28, so each date exists in whatever month is asked for.
constexpr SampleEvent kSampleEvents[] = {
    {"Dentist", 3, 9}, {"Café with the team", 12, 15}, {"Planning", 12, 8}, {"Night train", 27, 21}};

template <class... Arguments>
void say(const char* format, const Arguments&... arguments) {
  std::cout << NSString::stringWithFormat(format, arguments...)->UTF8String() << '\n' << std::flush;
}

// Throws and never returns, so callers can use the result they tested without an else branch; main
// catches the exception. With an error the message reads "Could not list the calendar: " and the
// reason, without one "Could not parse the events."
[[noreturn]] void fail(const std::string& what, const Ref<NSError>& error = nullptr) {
  throw std::runtime_error("Could not " + what +
                           (error ? ": " + error->localizedDescription()->UTF8String() : "."));
}

// To the server and back

Ref<NSURL> makeCalendar(const Account& account) {
  // DAV: is the default namespace here, so set, prop and displayname belong to WebDAV, and only
  // mkcalendar carries the CalDAV prefix.
  constexpr const char* kRequest = R"(<?xml version="1.0" encoding="utf-8"?>
    <C:mkcalendar xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
      <set><prop><displayname>Example</displayname></prop></set>
    </C:mkcalendar>)";
  // A fresh UUID names the collection, so a second run under the same home makes another calendar
  // instead of meeting the first.
  const auto url = URLByAppendingPathComponent(account.home, ZVUUID::UUIDString());
  Ref<NSError> error;
  auto& dav = ZVDAVManager::sharedManager();
  if (!dav.makeCalendarAtURL(url, kRequest, account.user, account.password, nullptr, &error)) {
    fail("make a calendar", error);
  }
  say("Made the calendar %@", url);
  return url;
}

Ref<NSData> iCalendarText(const SampleEvent& event, const Ref<NSCalendarDate>& month) {
  // The month gives the year and month only; day and hour come from the event. For 2024-05 the
  // dentist becomes 20240503T090000Z, where Z marks the hour as UTC.
  const auto start = NSString::stringWithFormat("%04d%02d%02dT%02d0000Z", month->yearOfCommonEra(),
                                                month->monthOfYear(), event.day, event.hourInGMT);
  // iCalendar lines end in CRLF. The summary goes in as it stands, so a new sample must hold no
  // character that iCalendar escapes in text, such as a comma or semicolon.
  const auto text = NSString::stringWithFormat(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ZVFoundation//Example//EN\r\n"
      "BEGIN:VEVENT\r\nUID:%@\r\nDTSTAMP:%@\r\nDTSTART:%@\r\nSUMMARY:%s\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n",
      ZVUUID::UUIDString(), start, start, event.summary);
  return text->dataUsingEncoding(NSUTF8StringEncoding);
}

/// Starts uploads, and shows their progress.
class Uploader : public NSObject, public ZVURLUploadDelegate {
 public:
  // Counting after the upload is created is early enough, because the delegate calls come from the
  // main run loop, which runs in wait().
  void start(const Ref<NSData>& text, const Ref<NSURL>& url, const Account& account) {
    const auto request = NSMutableURLRequest::requestWithURL(url);
    request->setValue("text/calendar; charset=utf-8", "Content-Type");
    _totalBytes +=
        ZVURLUpload::initWithRequest(request, text, account.user, account.password, this)->fileSize();
    ++_unfinished;
  }

  /// Delegates are called by the main run loop, which a GTK or Qt application would be running anyway.
  void wait() {
    while (_unfinished > 0) NSRunLoop::mainRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::distantFuture());
    // The error is looked at only when no upload is left, so the exception can't destroy this
    // delegate while uploads still report to it. If several fail, the last error is the one
    // reported.
    if (_error) fail("upload an event", _error);
  }

 private:
  // The length is added up, so it is taken as the bytes newly sent and not as a running total.
  void uploadDidSendDataOfLength(const Ref<ZVURLUpload>&, std::uint64_t length) override {
    _sentBytes += length;
  }

  // Both byte counts cover all uploads together, so the first event to finish may show more bytes
  // than it has itself.
  void uploadDidFinish(const Ref<ZVURLUpload>& upload) override {
    say("Uploaded %@ (%llu of %llu bytes)", lastPathComponent(upload->request()->URL()), _sentBytes,
        _totalBytes);
    --_unfinished;
  }

  // A failure lowers the count as well; without that, wait() would never end.
  void uploadDidFailWithError(const Ref<ZVURLUpload>&, const Ref<NSError>& error) override {
    _error = error;
    --_unfinished;
  }

  // Uploads started that have neither finished nor failed.
  int _unfinished = 0;
  std::uint64_t _sentBytes = 0;
  std::uint64_t _totalBytes = 0;
  Ref<NSError> _error;
};

// The uploads get the address of the local uploader as their delegate, so wait() has to come
// before the end of this function. All are started first and can overlap; the files are named
// event-1.ics to event-4.ics.
void uploadEvents(const Ref<NSURL>& calendar, const Ref<NSCalendarDate>& month, const Account& account) {
  Uploader uploader;
  for (int number = 0; const SampleEvent& event : kSampleEvents) {
    const auto url =
        URLByAppendingPathComponent(calendar, NSString::stringWithFormat("event-%d.ics", ++number));
    uploader.start(iCalendarText(event, month), url, account);
  }
  uploader.wait();
}

/// The texts of all the calendar's members, one after the other.
Ref<NSData> fetchEvents(const Ref<NSURL>& calendar, const Account& account) {
  Ref<NSError> error;
  auto& dav = ZVDAVManager::sharedManager();
  const auto members = dav.contentsOfDirectoryAtURL(calendar, account.user, account.password, &error);
  // Null means failure. An empty listing passes and gives empty data.
  if (!members) fail("list the calendar", error);

  // Each member is a whole VCALENDAR, so the texts can simply be joined, and the parser finds
  // several cards at the top level.
  const auto texts = make<NSMutableData>();
  for (const auto& member : members) {
    const auto text = dav.getURL(cast<NSURL>(member), account.user, account.password, &error);
    if (!text) fail("fetch an event", error);
    texts->appendData(text);
  }
  say("Listed and fetched %llu events", members->count());
  return texts;
}

// From text to records

Ref<NSString> valueOf(const Ref<ZVvParserCard>& card, const char* name) {
  // A property that the card lacks gives null rather than an error, so an event without a SUMMARY
  // is still kept.
  const auto property = card->propertyWithName<ZVvParserProperty>(name);
  return property ? property->stringValue() : nullptr;
}

/// In order of their start, which is given in the user's zone.
std::vector<Ref<ZVCalendarEvent>> parseEvents(const Ref<NSData>& texts) {
  ZVvParser parser;
  if (!parser.parseString(stringWithData(texts, NSUTF8StringEncoding))) fail("parse the events");

  std::vector<Ref<ZVCalendarEvent>> events;
  for (const auto& calendar : parser.cards()) {
    // The event is the card nested in the calendar's card. One is read from each calendar, which
    // fits the single VEVENT that iCalendarText writes.
    const auto card = cast<ZVvParserCard>(calendar)->propertyWithName<ZVvParserCard>("card");
    const auto start = card ? dateWithISO8601DateString<NSCalendarDate>(valueOf(card, "DTSTART")) : nullptr;
    if (!start) fail("read the start of an event");
    // This changes the zone the date is told in, not its instant. The day of the month follows it:
    // the night train at 21:00 UTC on the 27th falls on the 28th in a zone five hours ahead, and
    // printMonth marks that day.
    start->setTimeZone(NSTimeZone::defaultTimeZone());

    const auto& event = events.emplace_back(make<ZVCalendarEvent>());
    event->setSummary(valueOf(card, "SUMMARY"));
    event->setStartDate(start);
  }
  // Sorts by instant, since the members come in whatever order the server listed them.
  std::ranges::sort(events, {},
                    [](const auto& event) { return event->startDate()->timeIntervalSince1970(); });
  return events;
}

// Onto the screen

void printCell(const Ref<NSString>& text, const char* mark) {
  // Pads on the left to five characters. The length is capped at the width because the subtraction
  // is unsigned and would wrap for a longer text, which now just takes more room.
  constexpr NSUInteger kWidth = 5;
  std::cout << std::string(kWidth - std::min(text->length(), kWidth), ' ') << text->UTF8String() << mark;
}

void printMonth(const Ref<NSCalendarDate>& month, const std::vector<Ref<ZVCalendarEvent>>& events) {
  constexpr std::size_t kDaysInWeek = 7;
  // Only day numbers are kept, so the events are taken to lie in the printed month. Two events on
  // the 12th make one mark.
  std::set<NSInteger> busyDays;
  for (const auto& event : events) busyDays.insert(event->startDate()->dayOfMonth());

  const auto calendar = calendarWithCalendarIdentifier(NSGregorianCalendar);
  NSDateFormatter title;
  title.setCalendar(calendar);
  title.setDateFormat("LLLL y");
  say("\n  %@", title.stringFromDate(month));
  for (const auto& name : shortWeekdayNames(calendar)) printCell(cast<NSString>(name), " ");

  const ZVMonthLayout days = layoutOfMonthForDate(calendar, month).value();
  // Cells without a day hold no positive number. Those before the 1st are printed as blanks to
  // keep the columns; after the first week, the first such cell ends the month. In May 2024, with
  // weeks from Sunday, the 1st is in cell 3 and the 31st in cell 33, so the loop stops at 34.
  for (std::size_t cell = 0; cell < days.size() && (cell < kDaysInWeek || days[cell] > 0); ++cell) {
    if (cell % kDaysInWeek == 0) std::cout << '\n';
    printCell(days[cell] > 0 ? std::to_string(days[cell]) : "", busyDays.contains(days[cell]) ? "*" : " ");
  }
  std::cout << "\n\n";
}

void printAgenda(const std::vector<Ref<ZVCalendarEvent>>& events) {
  NSDateFormatter formatter;
  formatter.setDateStyle(NSDateFormatterFullStyle);
  formatter.setTimeStyle(NSDateFormatterShortStyle);
  say("  Agenda (%@)", NSTimeZone::defaultTimeZone());
  for (const auto& event : events) {
    say("  %@  %@", formatter.stringFromDate(event->startDate()), event->summary());
  }
  say("");
}

// Into a file

void saveAndReopenCopy(const Ref<NSData>& texts, const Ref<NSString>& path, const char* password) {
  // Compression comes before encryption, since encrypted bytes hardly shrink.
  const auto compressed = gzipDeflate(texts);
  if (!writeToFileEncrypted(compressed, path, true, password)) fail("write " + path->UTF8String());
  say("Saved an encrypted copy in %@ (%llu bytes, compressed to %llu)", path, texts->length(),
      compressed->length());

  // Undoes the steps in reverse order, then compares with the original data, so a fault in either
  // step is noticed before the copy is called good.
  const auto reopened = gzipInflate(dataWithContentsOfEncryptedFile(path, password));
  if (!equalObjects(reopened, texts)) fail("reopen the copy");
  say("Reopened the copy, and found the same %llu events", parseEvents(reopened).size());
}

}  // namespace

// The try block is the whole function body, so usage errors and those thrown by fail() end alike:
// a message on the error stream and a failing exit status.
int main(int argc, char** argv) try {
  // Passwords are no arguments, which every user of the machine could read.
  const char* serverPassword = std::getenv("SERVER_PASSWORD");
  const char* copyPassword = std::getenv("COPY_PASSWORD");
  // argc counts the program's name, so three arguments make 4 and the optional month makes 5.
  if (argc < 4 || argc > 5 || !serverPassword || !copyPassword) throw std::invalid_argument(kUsage);
  const Account account{NSURL::URLWithString(argv[1]), argv[2], serverPassword};
  // Without a month argument, today's date picks the month.
  const auto month = argc == 5 ? dateWithISO8601DateString<NSCalendarDate>(argv[4]) : NSCalendarDate::date();
  if (!account.home || !month) throw std::invalid_argument(kUsage);

  const auto calendar = makeCalendar(account);
  uploadEvents(calendar, month, account);
  const auto texts = fetchEvents(calendar, account);
  const auto events = parseEvents(texts);
  printMonth(month, events);
  printAgenda(events);
  saveAndReopenCopy(texts, argv[3], copyPassword);
  return EXIT_SUCCESS;
} catch (const std::exception& exception) {
  std::cerr << exception.what() << '\n';
  return EXIT_FAILURE;
}
