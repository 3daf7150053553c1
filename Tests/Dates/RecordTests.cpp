/*
 * Checks calendar events and tasks: their order within a day, copies and archives, occurrences,
 * and the days on which a task is drawn. Helpers build both kinds of record from a title, a date
 * and a flag, so that one ordering test serves both. Dates lie in May 2009, and a zone is given
 * where the local time matters.
 */
#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Dates/ZVCalendarEvent.h"
#include "ZVFoundation/Source/Dates/ZVCalendarTask.h"

namespace zv {
namespace {

// The hour is in GMT; the zone changes just how the instant reads. For example, may(20, 16,
// "America/Chicago") is 11:00 there.
Ref<NSCalendarDate> may(unsigned day, int hour = 12, const char* zone = "GMT") {
  return test::inZone(test::gmtDate(2009, 5, day, hour), zone);
}

Ref<ZVCalendarEvent> event(const Ref<NSString>& title, const Ref<NSCalendarDate>& start, bool isAllDay) {
  auto event = make<ZVCalendarEvent>();
  event->setSummary(title);
  event->setStartDate(start);
  event->setAllDay(isAllDay);
  return event;
}

Ref<ZVCalendarTask> task(const Ref<NSString>& summary, const Ref<NSCalendarDate>& due, bool isDateOnly) {
  auto task = make<ZVCalendarTask>();
  task->setSummary(summary);
  task->setDueDate(due);
  task->setDueDateIsDateOnly(isDateOnly);
  return task;
}

template <class Record>
Ref<Record> archivedAndRead(const Ref<Record>& record) {
  return cast<Record>(NSUnarchiver::unarchiveObjectWithData(NSArchiver::archivedDataWithRootObject(record)));
}

template <class Maker>
void expectOrderWithinADay(Maker record) {
  const test::ScopedDefaultZone zone("Asia/Tokyo");
  // Records without a time come first, sorted by title with capitals before small letters. The
  // others follow by their time of day in the default zone, whatever the date: "a" and "b" are
  // both at 10:00 in Tokyo, so the title decides. A missing date goes last.
  const Ref<NSObject> ordered[] = {
      record(nullptr, nullptr, true),
      record("Zoo", may(20, 10), true),
      record("apples", may(1, 1), true),
      record("z", may(20, 16, "America/Chicago"), false),  // 01:00 in Tokyo.
      record("a", may(20, 1), false),
      record("b", may(1, 1), false),
      record("a", nullptr, false),
  };
  for (std::size_t left = 0; left < std::size(ordered); ++left) {
    // Each pair is compared both ways, and each record with itself, so the order must be
    // consistent.
    for (std::size_t right = 0; right < std::size(ordered); ++right) {
      EXPECT_EQ(ordered[left]->compare(ordered[right]), compareValues(left, right)) << left << ' ' << right;
    }
  }
}

TEST(Records, AreOrderedWithinADay) {
  expectOrderWithinADay(event);
  expectOrderWithinADay(task);
  // Against a record of the other class or null the result is descending, even though the fields
  // alone would put this one first.
  EXPECT_EQ(event("a", may(1), true)->compare(task("b", may(1), false)), NSOrderedDescending);
  EXPECT_EQ(task("a", may(1), true)->compare(nullptr), NSOrderedDescending);
}

TEST(Records, AnEventSurvivesCopyingAndArchiving) {
  const auto title = make<NSMutableString>(u"Lunch");
  const auto original = event(title, may(12, 10, "Europe/Berlin"), true);
  original->setLocation("Café");
  original->setEndDate(may(13));
  const Ref<ZVCalendarEventProtocol> twins[] = {original->copy(), archivedAndRead(original)};

  // Changes the title and the start date in place, so twins that shared either with the original
  // would change too.
  title->appendString(" with changes");
  original->startDate()->setTimeZone(NSTimeZone::timeZoneWithName("Asia/Tokyo"));
  for (const auto& twin : twins) {
    EXPECT_EQ(twin->summary(), "Lunch");
    EXPECT_EQ(twin->location(), "Café");
    EXPECT_EQ(twin->startDate()->description(), "2009-05-12 12:00:00 +0200");
    EXPECT_EQUAL_OBJECTS(twin->endDate(), may(13));
    EXPECT_TRUE(twin->isAllDay());
  }
  EXPECT_EQ(archivedAndRead(make<ZVCalendarEvent>()->copy())->startDate(), nullptr);
}

TEST(Records, ATaskSurvivesCopyingAndArchivingButForItsStatus) {
  const auto original = task("Pay", may(12), true);
  original->setStartDate(may(1));
  original->setCompletionDate(may(14));
  original->setStatus(3);
  for (const auto& twin : {original->copy(), archivedAndRead(original)}) {
    EXPECT_EQ(twin->summary(), "Pay");
    EXPECT_EQUAL_OBJECTS(NSArray::array({twin->startDate(), twin->dueDate(), twin->completionDate()}),
                         NSArray::array({may(1), may(12), may(14)}));
    EXPECT_TRUE(twin->dueDateIsDateOnly());
    // The status of 3 is not carried over; both twins start again at 0.
    EXPECT_EQ(twin->status(), 0);
  }
}

TEST(Records, ADamagedArchiveGivesNilOrASoundRecord) {
  const auto records =
      NSArray::array({event("Lunch", may(12, 10, "Europe/Berlin"), false), task("Pay", may(12), true)});
  for (const auto& record : records) {
    // The bytes are copied into a string because the archived data is a temporary.
    const std::string bytes(NSArchiver::archivedDataWithRootObject(record)->view());
    for (std::size_t position = 0; position < bytes.size(); ++position) {
      // An archive cut off at any position, even before its first byte, must give null.
      EXPECT_EQ(NSUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes(bytes.substr(0, position))),
                nullptr);

      std::string damaged = bytes;
      damaged[position] = '\xff';
      // A damaged byte may still leave a readable archive. The record read from it must then be
      // complete enough to be copied and to compare as equal to its copy.
      if (const auto read = NSUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes(damaged))) {
        EXPECT_EQ(read->compare(read->copyObject()), NSOrderedSame) << position;
      }
    }
  }
}

TEST(Records, OccurOnceAtTheirStart) {
  const auto expectOneOccurrence = [](const auto& record) {
    EXPECT_EQ(record->nextOccurrenceOfRecordAfterDate(may(1)), nullptr);
    const auto start = may(12);
    record->setStartDate(start);
    for (const unsigned day : {11, 12, 13}) {
      // Both searches include the given date itself, so on the 12th each finds the start.
      EXPECT_EQ(record->nextOccurrenceOfRecordAfterDate(may(day)), day <= 12 ? start : nullptr);
      EXPECT_EQ(record->previousOccurrenceOfRecordBeforeDate(may(day)), day >= 12 ? start : nullptr);
    }
  };
  expectOneOccurrence(make<ZVCalendarEvent>());
  expectOneOccurrence(make<ZVCalendarTask>());
}

TEST(Records, ATaskIsDrawnUpToTodayWhileItIsOverdue) {
  test::MovableClock clock;
  // Moves the clock to 8:00 on the 15th. Today is nevertheless expected as noon, the hour that
  // may() uses by default.
  clock.advance(may(15, 8)->timeIntervalSinceNow());
  struct Case {
    Ref<NSCalendarDate> start, due, completion;
    unsigned firstDay, lastDay;
  };
  // Drawing begins at the start date, or else at the completion, the due date or today, in that
  // order. An open task due on the 14th runs on to the 15th, while one due on the 22nd ends there.
  // One due on the 10th and completed on the 12th ends on the 12th.
  const Case cases[] = {{nullptr, nullptr, nullptr, 15, 15}, {nullptr, may(14), nullptr, 14, 15},
                        {nullptr, may(22), nullptr, 22, 22}, {nullptr, may(10), may(12), 12, 12},
                        {may(1), may(22), may(12), 1, 22},   {may(1), may(10), may(9), 1, 15},
                        {nullptr, nullptr, may(9), 9, 15}};
  for (const auto& [start, due, completion, firstDay, lastDay] : cases) {
    const auto drawn = task("Pay", due, false);
    drawn->setStartDate(start);
    drawn->setCompletionDate(completion);
    EXPECT_EQUAL_OBJECTS(drawn->startDateForDrawing(), may(firstDay));
    EXPECT_EQUAL_OBJECTS(drawn->endDateForDrawing(), may(lastDay));
  }
}

}  // namespace
}  // namespace zv
