#include "ZVFoundation/Source/VCard/ZVvParser.h"

#include <algorithm>
#include <new>

#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

/// The UTF-8 of `text` up to its first NUL, with every line ended by a line feed. A run of carriage
/// returns before a line feed is one line end, so that text whose line ends were converted twice
/// (CR CR LF) keeps its folded values; any other carriage return ends a line of its own.
std::string bytesToParse(const NSString& text) {
  std::string bytes = text.UTF8String();
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  auto end = bytes.begin();
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::string_view line = rest.substr(0, rest.find('\r'));
    std::char_traits<char>::move(std::to_address(end), line.data(), line.size());
    end += std::ssize(line);
    rest.remove_prefix(line.size());
    if (rest.empty()) break;
    const size_t returns = std::min(rest.find_first_not_of('\r'), rest.size());
    const bool endsWithLineFeed = returns < rest.size() && rest[returns] == '\n';
    end = std::fill_n(end, endsWithLineFeed ? 1 : returns, '\n');
    rest.remove_prefix(endsWithLineFeed ? returns + 1 : returns);
  }
  bytes.erase(end, bytes.end());
  return bytes;
}

}  // namespace

Ref<NSString> ZVvParser::NameCache::stringForBytes(std::string_view bytes) {
  Entry& entry = _entries[std::hash<std::string_view>()(bytes) % _entries.size()];
  if (!entry.string || entry.bytes != bytes) {
    entry = {std::string(bytes), NSString::stringWithBytes(bytes, NSUTF8StringEncoding)};
  }
  return entry.string;
}

ZVvParser::ZVvParser() { startAfresh(); }

bool ZVvParser::parseString(const Ref<NSString>& text) {
  startAfresh();
  if (!text || !beginsWithString(text, "BEGIN", NSCaseInsensitiveSearch)) return false;
  const std::string bytes = bytesToParse(*text);
  return CARD_Parse(_reserved.get(), bytes.data(), bytes.size(), true) && !_didCallbackFail;
}

void ZVvParser::startAfresh() {
  _cards->removeAllObjects();
  _cardStack.removeAllItems();
  _currentCard = nullptr;
  _currentProperty = nullptr;
  _cardDidBegin = false;
  _didCallbackFail = false;

  _reserved.reset(CARD_ParserCreate());
  if (!_reserved) throw std::bad_alloc();
  CARD_SetUserData(_reserved.get(), this);
  CARD_SetPropHandler(_reserved.get(), ZVvParserPropertyDidParse);
  CARD_SetDataHandler(_reserved.get(), ZVvParserDataDidParse);
}

void ZVvParser::propertyDidParse(const char* name, const char** params) {
  if (strcmpi(name, "BEGIN") == 0) return cardDidBegin();
  if (strcmpi(name, "END") == 0) return cardDidEnd();
  addPropertyToCardWithName(_nameCache.stringForBytes(name));
  for (; params[0]; params += 2) {
    currentProperty()->addValue(params[1] ? _nameCache.stringForBytes(params[1]) : nullptr,
                                _nameCache.stringForBytes(params[0]));
  }
}

void ZVvParser::dataDidParse(std::string_view bytes) {
  if (currentProperty()) {
    currentProperty()->appendBytes(bytes);
  } else if (didCardBegin()) {
    currentCard()->setCardName(_nameCache.stringForBytes(bytes));
  }
}

void ZVvParser::cardDidBegin() {
  auto card = make<ZVvParserCard>();
  _currentProperty = nullptr;
  if (_currentCard) {
    _cardStack.push(_currentCard);
    _currentCard->addName(_nameCache.stringForBytes("card"), card);
  } else {
    _cards->addObject(card);
  }
  _currentCard = std::move(card);
  _cardDidBegin = true;
}

void ZVvParser::cardDidEnd() {
  _currentProperty = nullptr;
  _currentCard = cast<ZVvParserCard>(_cardStack.pop());
  _cardDidBegin = false;
}

void ZVvParser::addPropertyToCardWithName(const Ref<NSString>& name) {
  _currentProperty = ZVvParserProperty::property();
  _cardDidBegin = false;
  if (!_currentCard) return;

  const std::u16string_view units = name->characters();
  const size_t dot = units.find(u'.');
  if (dot == std::u16string_view::npos || dot != units.rfind(u'.')) {
    _currentCard->addName(name, _currentProperty);
  } else {
    const auto group = _currentCard->groupWithName(name->substringToIndex(dot));
    group->setObject(_currentProperty, name->substringFromIndex(dot + 1));
  }
}

template <class Work>
void ZVvParser::guarded(Work work) noexcept {
  if (_didCallbackFail) return;
  try {
    work();
  } catch (const std::exception&) {
    _didCallbackFail = true;
  }
}

}  // namespace zv

void ZVvParserPropertyDidParse(void* parser, const char* name, const char** params) {
  auto& self = *static_cast<zv::ZVvParser*>(parser);
  self.guarded([&] { self.propertyDidParse(name, params); });
}

void ZVvParserDataDidParse(void* parser, const char* data, int32_t length) {
  auto& self = *static_cast<zv::ZVvParser*>(parser);
  if (data) self.guarded([&] { self.dataDidParse({data, static_cast<size_t>(length)}); });
}
