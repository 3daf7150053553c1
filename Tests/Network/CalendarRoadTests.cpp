/*
 * Drives the DAV manager, the write queue and uploads against a real Radicale server, from making
 * a calendar to deleting it. The fixture turns the asynchronous writes into plain calls: it starts
 * one, waits for the queue of that URL and hands back the error or the new entity tag. `put` and
 * `members` leave their error in one shared field, so a test must look at it before the next such
 * call.
 */
#include <set>

#include "Tests/Support/Servers/RadicaleServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/Transfers.h"
#include "Tests/Support/Writes.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"
#include "ZVFoundation/Source/Network/NSXMLDocument+ZVExtensions.h"

namespace zv {
namespace {

using enum ZVDAVWriteType;
using test::serverPassword;
using test::serverUser;
using test::toURL;

constexpr const char* kMakeWork = R"(<C:mkcalendar xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <set><prop><displayname>Work</displayname></prop></set></C:mkcalendar>)";
constexpr const char* kRenameWork = R"(<propertyupdate xmlns="DAV:">
  <set><prop><displayname>Büro</displayname></prop></set></propertyupdate>)";
constexpr const char* kAskForName = R"(<propfind xmlns="DAV:"><prop><displayname/></prop></propfind>)";
// The range ends where June begins, so an event on 2 May matches and one on 3 June does not.
constexpr const char* kAskForMay = R"(<calendar-query xmlns="urn:ietf:params:xml:ns:caldav" xmlns:D="DAV:">
  <D:prop><D:getetag/></D:prop>
  <filter><comp-filter name="VCALENDAR"><comp-filter name="VEVENT">
    <time-range start="20240501T000000Z" end="20240601T000000Z"/>
  </comp-filter></comp-filter></filter></calendar-query>)";

/// In the order in which Radicale writes the lines, so that the same bytes come back.
std::string eventText(const std::string& day, const std::string& summary) {
  // The day serves as the UID too, so two texts for one day are versions of the same event, and
  // texts for different days sort by day.
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ZVFoundation//Tests//EN\r\nBEGIN:VEVENT\r\nUID:" + day +
         "\r\nDTSTART:" + day + "T090000Z\r\nDTEND:" + day +
         "T100000Z\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

/// The value of the first property of each resource of a multistatus.
std::vector<std::string> valuesIn(const Ref<NSData>& multistatus) {
  std::vector<std::string> values;
  for (const auto& [href, props] : DAVPropertyElementsKeyedByHREF(NSXMLDocument::initWithData(multistatus))) {
    // Takes the first property element of the resource and then that element's first child, so a
    // reply without either has no place here.
    const auto properties = cast<NSArray>(props)->objectAtIndex<NSXMLElement>(0)->childElements();
    values.push_back(properties->objectAtIndex<NSXMLElement>(0)->stringValue()->UTF8String());
  }
  return values;
}

class CalendarRoad : public ::testing::Test {
 protected:
  /// The error, which is nil when the write succeeded.
  Ref<NSError> write(ZVDAVWriteType type, const Ref<NSURL>& url, const Ref<NSString>& body = nullptr) {
    const auto heard = make<test::WriteRecorder>();
    ZVDAVWriteOperationQueue::sharedQueue().doOperation(type, body, url, serverUser, serverPassword, heard);
    // The outcome arrives only when the queue has worked, so the recorder may not be read before
    // this. `at` then throws if nothing was reported.
    test::finishWrites(url);
    return heard->outcomes.at(0).error;
  }

  /// The new entity tag.
  Ref<NSString> put(const Ref<NSURL>& url, const std::string& text,
                    const Ref<NSString>& replacedTag = nullptr) {
    const auto request = NSMutableURLRequest::requestWithURL(url);
    request->setValue("text/calendar; charset=utf-8", "Content-Type");
    // With a tag the server replaces the event only while it still carries that tag; the first
    // upload of an event passes nil.
    request->setValue(replacedTag, "If-Match");
    const auto heard = make<test::UploadRecorder>();
    const auto upload =
        ZVURLUpload::initWithRequest(request, NSData::dataWithBytes(text), serverUser, serverPassword, heard);
    test::finishWrites(url);
    // Overwritten on success as well, so an old error does not linger into the next check.
    _error = heard->error;
    return upload->entityTagOfUploadedFile();
  }

  static std::string get(const Ref<NSURL>& url) { return test::fetched(url->absoluteString()->UTF8String()); }

  std::vector<std::string> names() {
    return valuesIn(_dav.propertiesAtURL(_calendar, kAskForName, ZVDAVDepthZero, serverUser, serverPassword));
  }

  Ref<NSArray> members() {
    return _dav.contentsOfDirectoryAtURL(_calendar, serverUser, serverPassword, &_error);
  }

  test::RadicaleServer _server;
  ZVDAVManager& _dav = ZVDAVManager::sharedManager();
  // Needs the address of the running server, so `_server` must be declared first.
  const Ref<NSURL> _calendar = toURL(_server.homeURL("work/"));
  Ref<NSError> _error;
};

TEST_F(CalendarRoad, ACalendarIsMadeRenamedFilledReadAndDeleted) {
  ASSERT_EQ(write(makeCalendar, _calendar, kMakeWork), nullptr);
  EXPECT_EQ(names(), std::vector<std::string>{"Work"});
  ASSERT_EQ(write(setProperties, _calendar, kRenameWork), nullptr);
  EXPECT_EQ(names(), std::vector<std::string>{"Büro"});

  // The space, the é, the # and the % all have a meaning in a URL or no place in it, so the name
  // survives only if each is escaped.
  const auto may = URLByAppendingPathComponent(_calendar, "Café #1 at 100%.ics");
  const auto june = URLByAppendingPathComponent(_calendar, "june.ics");
  const std::set<std::string> texts = {eventText("20240502", "Café ☕"), eventText("20240603", "Review")};
  // The set is ordered and its texts first differ in the UID, 20240502 before 20240603, so the
  // first is May's and the last June's.
  const Ref<NSString> tagOfMay = put(may, *texts.begin());
  ASSERT_NE(tagOfMay, nullptr);
  ASSERT_NE(put(june, *texts.rbegin()), nullptr);

  // Collected in a set because the order in which the server lists its members does not matter.
  std::set<std::string> fetched;
  for (const auto& member : members()) fetched.insert(get(cast<NSURL>(member)));
  EXPECT_EQ(fetched, texts);
  // The query asks for entity tags alone, so the single value must be the tag that the upload of
  // May's event returned.
  EXPECT_EQ(valuesIn(_dav.reportAtURL(_calendar, kAskForMay, ZVDAVDepthOne, serverUser, serverPassword)),
            std::vector{tagOfMay->UTF8String()});

  ASSERT_EQ(write(deleteFile, may), nullptr);
  EXPECT_EQUAL_OBJECTS(members(), NSArray::array({june}));
  ASSERT_EQ(write(deleteFile, _calendar), nullptr);
  // A calendar that is gone gives nil and not an empty list, and the error carries the HTTP
  // status.
  EXPECT_EQ(members(), nullptr);
  EXPECT_EQ(_error->code(), 404);
}

TEST_F(CalendarRoad, AStaleEntityTagCannotOverwriteANewerEvent) {
  ASSERT_EQ(write(makeCalendar, _calendar, kMakeWork), nullptr);
  const auto url = URLByAppendingPathComponent(_calendar, "a.ics");
  const Ref<NSString> firstTag = put(url, eventText("20240502", "First"));
  ASSERT_NE(put(url, eventText("20240502", "Second"), firstTag), nullptr);

  // The second upload changed the tag, so `firstTag` no longer matches. The server refuses with
  // 412 and the text of the second stays.
  put(url, eventText("20240502", "Stale"), firstTag);
  EXPECT_EQ(_error->code(), 412);
  EXPECT_EQ(get(url), eventText("20240502", "Second"));
}

TEST_F(CalendarRoad, WorkGoesOnAfterTheServerHasBeenAway) {
  ASSERT_EQ(write(makeCalendar, _calendar, kMakeWork), nullptr);
  const auto url = URLByAppendingPathComponent(_calendar, "a.ics");
  const std::string text = eventText("20240502", "Lunch");

  _server.stop();
  EXPECT_EQ(put(url, text), nullptr);
  // No reply came, so the code is libcurl's and not an HTTP status.
  EXPECT_EQ(_error->code(), CURLE_COULDNT_CONNECT);
  EXPECT_EQ(write(setProperties, _calendar, kRenameWork)->code(), CURLE_COULDNT_CONNECT);

  _server.restart();
  // The calendar is not made again, so this also needs the server to have kept it over the
  // restart.
  EXPECT_NE(put(url, text), nullptr);
  EXPECT_EQ(get(url), text);
}

}  // namespace
}  // namespace zv
