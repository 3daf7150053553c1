/*
 * Times the parser of vCards and calendars on generated texts, both through `CARD_Parse` with
 * handlers that do nothing and through `ZVvParser`, which takes a whole string. Three rows divide
 * by a byte-by-byte copy of the same text; the last two divide by the same parser on ten texts of
 * a tenth the size, which shows growth steeper than linear. Texts are passed as functions, so each
 * body makes its own before its timed loop.
 */
#include <string>

#include "Benchmarks/Support/SetUp.h"
#include "ZVFoundation/Source/VCard/ZVvParser.h"

namespace zv {
namespace {

constexpr size_t kMegabyte = 1'000'000;

std::string events() {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  // The size is checked between events, so the text ends with a whole event, a little past 10 MB.
  // The number keeps each UID distinct.
  for (int i = 0; text.size() < 10 * kMegabyte; ++i) {
    const std::string number = std::to_string(i);
    text += "BEGIN:VEVENT\r\nUID:7C1F0A52-9B3E-4D77-A6C4-" + number + "@example.org\r\n";
    text += "SUMMARY:Weekly planning meeting " + number + "\r\n";
    text +=
        "DTSTAMP:20240101T080000Z\r\nDTSTART;TZID=Europe/Berlin:20240108T100000\r\n"
        "DTEND;TZID=Europe/Berlin:20240108T110000\r\nLOCATION:Room 4\\, second floor\r\n"
        "DESCRIPTION:Go through the open points of last week and agree on who takes wh\r\n"
        " ich of the new ones. Bring the figures for the quarter.\r\n"
        "ATTENDEE;CN=\"Jane Doe\";PARTSTAT=ACCEPTED:mailto:jane@example.org\r\n"
        "SEQUENCE:0\r\nSTATUS:CONFIRMED\r\nEND:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// `size` is a lower bound that includes the folds. A piece is 75 bytes, a line break and a space
// before 72 characters, so 20,000 gives 267 pieces or 20,025 bytes.
std::string foldedBase64(size_t size) {
  std::string text;
  while (text.size() < size) {
    text += "\r\n TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmssIGFuZCBtYW55IGNhcmRzIG1ha2UgYSBib29r";
  }
  return text;
}

std::string cardsWithPhotos() {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Müller;Zoë;;;\r\nTEL;CELL:+15550100\r\n"
      "PHOTO;ENCODING=BASE64;JPEG:" +
      foldedBase64(20'000) + "\r\n\r\nEND:VCARD\r\n";
  std::string text;
  while (text.size() < 10 * kMegabyte) text += card;
  return text;
}

template <size_t Megabytes>
std::string oneValue() {
  // Nothing follows the data, so the value runs to the last byte of the text.
  return "BEGIN:VCARD\r\nPHOTO;ENCODING=BASE64:" + foldedBase64(Megabytes * kMegabyte);
}

template <int Count>
std::string groups() {
  std::string text = "BEGIN:VCARD\r\n";
  // Starting at 1,000,000 gives every number seven digits, so lines are equally long for both
  // counts and only the number of distinct groups differs.
  for (int i = 0; i < Count; ++i) text += "item" + std::to_string(1'000'000 + i) + ".TEL:+15550100\r\n";
  return text;
}

using Text = std::string (*)();

bench::Body copyLines(Text makeText) {
  return [=](benchmark::State& state) {
    const std::string text = makeText();
    for ([[maybe_unused]] auto iteration : state) {
      char line[1024];
      size_t length = 0;
      for (const char byte : text) {
        line[length++] = byte;
        // The second condition keeps the next write inside the buffer: a line longer than 1,024
        // bytes is handed on in pieces.
        if (byte != '\n' && length < sizeof line) continue;
        // Keeps the compiler from dropping a copy that nothing reads.
        benchmark::DoNotOptimize(line);
        length = 0;
      }
    }
  };
}

bench::Body parseBytes(Text makeText) {
  return [=](benchmark::State& state) {
    const std::string text = makeText();
    for ([[maybe_unused]] auto iteration : state) {
      const CHandle<CARD_Parser, CARD_ParserFree> parser(CARD_ParserCreate());
      CARD_SetPropHandler(parser.get(), [](void*, const char*, const char**) {});
      CARD_SetDataHandler(parser.get(), [](void*, const char*, int32_t) {});
      bench::require(CARD_Parse(parser.get(), text.data(), text.size(), true));
    }
  };
}

/// The trees of one iteration are all alive at once, so that small texts gain nothing from the cache.
bench::Body buildTrees(Text makeText, size_t count = 1) {
  return [=](benchmark::State& state) {
    const Ref<NSString> text = makeText();
    for ([[maybe_unused]] auto iteration : state) {
      // The loop keeps the temporary vector until it ends, so the parsers are destroyed together,
      // still within the timed iteration.
      for (ZVvParser& parser : std::vector<ZVvParser>(count)) bench::require(parser.parseString(text));
    }
  };
}

// Elements of an array are initialised in order, so the rows appear in the table as listed here.
const bench::Ratio kRows[] = {
    {"vCard: CARD_Parse of 10 MB of events / a byte copy", 4, parseBytes(events), copyLines(events)},
    {"vCard: parseString of 10 MB of events / a byte copy", 25, buildTrees(events), copyLines(events)},
    {"vCard: parseString of 10 MB of photos / a byte copy", 25, buildTrees(cardsWithPhotos),
     copyLines(cardsWithPhotos)},
    // Linear time gives 1 in these two, quadratic time 10.
    {"vCard: one 50 MB value / ten of 5 MB", 2, buildTrees(oneValue<50>), buildTrees(oneValue<5>, 10)},
    {"vCard: a card of 100,000 groups / ten of 10,000", 2, buildTrees(groups<100'000>),
     buildTrees(groups<10'000>, 10)},
};

}  // namespace
}  // namespace zv
