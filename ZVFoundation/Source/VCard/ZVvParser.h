#pragma once

#include <array>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Source/Core/Collections/ZVStack.h"
#include "ZVFoundation/Source/VCard/CardParser.h"
#include "ZVFoundation/Source/VCard/ZVvParserCard.h"
#include "ZVFoundation/Source/VCard/ZVvParserProperty.h"

/// The callbacks through which a `ZVvParser`, given as the user data, builds its cards.
extern "C" {
ZV_EXPORT void ZVvParserPropertyDidParse(void* parser, const char* name, const char** params);
ZV_EXPORT void ZVvParserDataDidParse(void* parser, const char* data, int32_t length);
}

namespace zv {

/// Turns a vCard or iCalendar text into a tree of cards. It interprets no property.
///
///     ZVvParser parser;
///     if (!parser.parseString(text)) return;
///     for (const auto& card : parser.cards()) {
///       show(cast<ZVvParserCard>(card)->propertyWithName<ZVvParserProperty>("FN"));
///     }
class ZV_EXPORT ZVvParser : public NSObject {
 public:
  ZVvParser();

  /// Replaces `cards` with those of `text`, which is read up to its first NUL. False unless the very
  /// first characters are "BEGIN", in any case. False also when a line is malformed (see `CARD_Parse`)
  /// or memory is short; what came before then stays in `cards`. A missing or extra END is no failure.
  /// Lines end with LF, CR LF or CR; several CRs before an LF count as one line end.
  bool parseString(const Ref<NSString>& text);

  /// The outermost cards. The next `parseString` empties this very array.
  Ref<NSArray> cards() const { return _cards; }

 private:
  friend void ::ZVvParserPropertyDidParse(void*, const char*, const char**);
  friend void ::ZVvParserDataDidParse(void*, const char*, int32_t);

  /// Lets the lines of a text share the strings of their names and parameters, which mostly repeat.
  class NameCache {
   public:
    /// Nil when `bytes` are not UTF-8.
    Ref<NSString> stringForBytes(std::string_view bytes);

   private:
    struct Entry {
      std::string bytes;
      Ref<NSString> string;
    };

    std::array<Entry, 256> _entries;
  };

  bool didCardBegin() const { return _cardDidBegin; }
  const Ref<ZVvParserCard>& currentCard() const { return _currentCard; }
  const Ref<ZVvParserProperty>& currentProperty() const { return _currentProperty; }

  void startAfresh();
  void propertyDidParse(const char* name, const char** params);
  void dataDidParse(std::string_view bytes);
  void cardDidBegin();
  void cardDidEnd();
  void addPropertyToCardWithName(const Ref<NSString>& name);

  /// Runs a callback's work. An exception must not cross the byte parser, so it fails the text.
  template <class Work>
  void guarded(Work work) noexcept;

  CHandle<CARD_Parser, CARD_ParserFree> _reserved;
  const Ref<NSMutableArray> _cards = NSMutableArray::array();
  Ref<ZVvParserCard> _currentCard;
  ZVStack _cardStack;
  bool _cardDidBegin = false;
  Ref<ZVvParserProperty> _currentProperty;
  bool _didCallbackFail = false;
  NameCache _nameCache;
};

}  // namespace zv
